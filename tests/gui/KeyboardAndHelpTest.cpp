// The keyboard and the Help menu: the shortcuts choose their menu item or press their button,
// the menus open and pick by their underlined letters without a change to the captions, the
// Keyboard Shortcuts list shows what the keys do, the About box, service mode from the menu, and
// saving over a file through the real file dialog asks one question.

#include "QuietWindow.h"
#include "SimulatedLink.h"
#include "app/HelpMenu.h"
#include "app/ServiceMode.h"
#include "app/Shortcuts.h"
#include "app/TForm1.h"
#include "common/ScratchFile.h"
#include "widgets/ClickLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace zuvo;
using namespace std::chrono_literals;
using zuvo::test::runUntil;

namespace {

class KeyboardAndHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::startOnQuietLink(form));
        UserPrompts& prompts = form.prompts();
        prompts.chooseFile = [this](QFileDialog& dialog) {
            dialogs << dialog.objectName();
            return QString(); // cancelled
        };
        prompts.confirm = [this](const QString& text, const QString& caption) {
            questions << caption + "|" + text;
            return true;
        };
        prompts.message = [](const QString&) {};
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        link.sim.clearLog();
    }

    template <typename T = QWidget> T* control(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The keys pressed where the user's focus is, in the main window. (Offscreen, a menu that
    // closed stays the active window, so a case that opens a menu comes last.)
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                 : static_cast<QWidget*>(&form);
        QTest::keyClick(target, key, modifiers);
    }

    // The top-level box the window opened with `name`, or null.
    template <typename T> T* opened(const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String(name) && top->isVisible()) {
                return qobject_cast<T*>(top);
            }
        }
        return nullptr;
    }

    std::vector<ShortcutRow> listedShortcuts() {
        control<QAction>("KeyboardShortcuts1")->trigger();
        auto* dialog = opened<QDialog>("KeyboardShortcuts");
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) {
            return {};
        }
        auto* table = dialog->findChild<QTableWidget*>("ShortcutTable");
        std::vector<ShortcutRow> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            rows.push_back({table->item(row, 0)->text(), table->item(row, 1)->text()});
        }
        dialog->close();
        return rows;
    }

    test::SimulatedLink link{test::standingStill()};
    TForm1 form;
    QStringList dialogs, questions;
};

TEST_F(KeyboardAndHelpTest, ShortcutsAndMenuLettersDoWhatTheirItemsDo) {
    const struct Case {
        const char* keys;
        std::function<void()> type;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+O", [this] { press(Qt::Key_O, Qt::ControlModifier); },
         [this] { return dialogs == QStringList{"OpenDialog1"}; }},
        {"Ctrl+S", [this] { press(Qt::Key_S, Qt::ControlModifier); },
         [this] { return dialogs == QStringList{"SaveDialog1"}; }},
        {"F5", [this] { press(Qt::Key_F5); },
         [this] { return !test::requestsStartingWith(link.sim, "PV").empty(); }},
        {"F1", [this] { press(Qt::Key_F1); },
         [this] { return opened<QDialog>("KeyboardShortcuts") != nullptr; }},
        {"Alt+V, S",
         [this] {
             press(Qt::Key_V, Qt::AltModifier);
             QWidget* menu = QApplication::activePopupWidget();
             ASSERT_NE(menu, nullptr) << "Alt+V opens no menu";
             EXPECT_EQ(menu, control<QMenu>("Values1"));
             QTest::keyClick(menu, Qt::Key_S);
         },
         [this] { return dialogs == QStringList{"SaveDialog1"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        dialogs.clear();
        c.type();
        EXPECT_TRUE(runUntil(c.done, 2000)) << dialogs.join(' ').toStdString();
        if (auto* shown = opened<QDialog>("KeyboardShortcuts")) {
            shown->close();
        }
        test::parkPolling(form.link());
        form.link().stopAskingForBlock();
    }
    EXPECT_TRUE(questions.isEmpty());
}

// While an exchange runs, a key is refused as a click on its item would be: the status bar says
// what runs, no dialog opens and no block read is asked for.
TEST_F(KeyboardAndHelpTest, ShortcutsAreRefusedWhileTheControllerIsBusy) {
    const QString busy = QStringLiteral(" Controller busy: Zero Position is running ");
    const struct Case {
        const char* keys;
        std::function<void()> type;
    } cases[] = {
        {"Ctrl+O", [this] { press(Qt::Key_O, Qt::ControlModifier); }},
        {"F5", [this] { press(Qt::Key_F5); }},
        {"Alt+V, R",
         [this] {
             press(Qt::Key_V, Qt::AltModifier);
             QWidget* menu = QApplication::activePopupWidget();
             ASSERT_NE(menu, nullptr) << "Alt+V opens no menu";
             QTest::keyClick(menu, Qt::Key_R);
         }},
    };
    auto* status = control<QStatusBar>("StatusBar1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::optional<Exchange> exchange = form.link().begin(QStringLiteral("Zero Position"));
        ASSERT_TRUE(exchange);
        status->clearMessage();
        c.type();
        runUntil([] { return false; }, 300); // a button's shortcut clicks after a moment
        EXPECT_EQ(status->currentMessage(), busy);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu is closed";
        exchange.reset();
        runUntil([] { return false; }, 300);
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(' ').toStdString();
        EXPECT_FALSE(form.link().snapshot().state.ParamReadPending);
    }
    EXPECT_TRUE(test::requestsStartingWith(link.sim, "PV").empty());
}

TEST_F(KeyboardAndHelpTest, EscLeavesTheRecordingViewAndNothingElse) {
    press(Qt::Key_Escape);
    EXPECT_EQ(form.views().current(), View::Normal);
    EXPECT_TRUE(control("PageControl1")->isVisible());

    form.serviceMode().setOn(true);
    QTest::mouseDClick(control<ClickLabel>("APos"), Qt::LeftButton);
    ASSERT_EQ(form.views().current(), View::Recording);
    press(Qt::Key_Escape);
    EXPECT_TRUE(runUntil([this] { return form.views().current() == View::Normal; }, 2000));
    EXPECT_TRUE(control("PageControl1")->isVisible());
    EXPECT_FALSE(control("Panel2")->isVisible());
}

// The captions read as before; the underlined letter is extra, and unique in its menu.
TEST_F(KeyboardAndHelpTest, MenuCaptionsKeepTheirTextAndGainDistinctLetters) {
    const std::vector<std::pair<const char*, const char*>> menus = {
        {"Setup1", "Setup"}, {"Values1", "Values"}, {"Help1", "Help"}};
    const std::vector<std::pair<const char*, const char*>> items = {
        {"Comport2", "COM-Port"},
        {"FlashUpdate1", "Flash Update"},
        {"GetPosition1", "Memory Position (old Module)"},
        {"SetPosiotn1", "Set Position (new/spare Module)"},
        {"ReadfromINIFile1", "Read from File"},
        {"Save1", "Save to File"},
        {"RestoreBackup1", "Restore Backup..."},
        {"CompareWithFile1", "Compare with File..."},
        {"LiveChart1", "Live Chart..."},
        {"CommissioningReport1", "Commissioning Report..."},
        {"AboutZuvoTool1", "About ZuvoTool"},
        {"KeyboardShortcuts1", "Keyboard Shortcuts"},
        {"ServiceMode1", "Service Mode"},
    };
    std::set<QKeySequence> barLetters;
    for (const auto& [name, caption] : menus) {
        const QString title = control<QMenu>(name)->title();
        EXPECT_EQ(withoutMnemonic(title), caption);
        EXPECT_TRUE(barLetters.insert(QKeySequence::mnemonic(title)).second) << name;
    }
    for (const auto& [name, caption] : items) {
        const QAction* item = control<QAction>(name);
        EXPECT_EQ(withoutMnemonic(item->text()), caption);
        EXPECT_FALSE(QKeySequence::mnemonic(item->text()).isEmpty()) << name;
    }
    for (const char* name : {"Setup1", "Values1", "Help1"}) {
        std::set<QKeySequence> letters;
        for (const QAction* item : control<QMenu>(name)->actions()) {
            if (!item->isSeparator()) {
                EXPECT_TRUE(letters.insert(QKeySequence::mnemonic(item->text())).second)
                    << name << ": " << item->text().toStdString();
            }
        }
    }
    EXPECT_EQ(withoutMnemonic("Tom && Jerry &x&"), "Tom & Jerry x&");
}

TEST_F(KeyboardAndHelpTest, TheShortcutListShowsWhatTheControlsCarry) {
    const std::vector<ShortcutRow> expected = {
        {"Alt+S", "Setup menu"},
        {"Alt+V", "Values menu"},
        {"Ctrl+O", "Values > Read from File"},
        {"Ctrl+S", "Values > Save to File"},
        {"Ctrl+L", "Values > Live Chart..."},
        {"Alt+H", "Help menu"},
        {"F1", "Help > Keyboard Shortcuts"},
        {"F5", "Read Parameter-Block"},
        {"Esc", "Exit (recording view)"},
    };
    std::vector<ShortcutRow> listed = listedShortcuts();
    EXPECT_EQ(listed, expected);

    // A key given to an item later is listed with it: the list is read from the controls.
    control<QAction>("RestoreBackup1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    listed = listedShortcuts();
    const ShortcutRow added{"Ctrl+R", "Values > Restore Backup..."};
    EXPECT_EQ(std::count(listed.begin(), listed.end(), added), 1);
    EXPECT_EQ(listed.size(), expected.size() + 1);
}

TEST_F(KeyboardAndHelpTest, AboutNamesVersionQtLicenceAndWhereTheManualIs) {
    control<QAction>("AboutZuvoTool1")->trigger();
    auto* box = opened<QMessageBox>("AboutZuvoTool");
    ASSERT_NE(box, nullptr);
    const QString text = box->text();
    box->close();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ZuvoTool " ZUVO_VERSION "\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + qVersion())) << text.toStdString();
    EXPECT_TRUE(text.contains("Copyright 2026 ZUVO\nLicence: proprietary. All rights reserved."))
        << text.toStdString();
    // The tests run from the build tree, where nothing is installed.
    EXPECT_TRUE(text.contains("not installed")) << text.toStdString();

    // Installed: the manual page and the documentation folder under the program's prefix.
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(ZUVO_INSTALL_DOCDIR));
    const QString manPage = prefix.filePath(ZUVO_INSTALL_MAN1DIR "/zuvotool.1.gz");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manPage).path()));
    test::writeScratchFile(manPage, "page");
    const QString installed = aboutText(aboutFacts(prefix.filePath("bin")));
    EXPECT_TRUE(installed.contains("Manual: man zuvotool (" + manPage + ")"))
        << installed.toStdString();
    EXPECT_TRUE(installed.contains("Documentation: " + prefix.filePath(ZUVO_INSTALL_DOCDIR)))
        << installed.toStdString();
    EXPECT_FALSE(installed.contains("not installed"));
}

TEST_F(KeyboardAndHelpTest, ServiceModeFromTheMenuIsTheGesturesSwitch) {
    auto now = std::chrono::steady_clock::time_point{};
    form.serviceMode().setClock([&now] { return now; });
    QAction* item = control<QAction>("ServiceMode1");
    ASSERT_FALSE(form.serviceMode().isOn());

    item->trigger();
    EXPECT_TRUE(form.serviceMode().isOn());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(control<QAction>("FlashUpdate1")->isVisible());
    EXPECT_FALSE(control("GroupBox1")->isHidden());

    // The gesture switches it off, and the menu's tick follows.
    now += 2s;
    QTest::mouseDClick(control("Image3"), Qt::LeftButton);
    EXPECT_FALSE(form.serviceMode().isOn());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(control<QAction>("FlashUpdate1")->isVisible());

    // From the keyboard: Alt+H, then S.
    press(Qt::Key_H, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_S);
    EXPECT_TRUE(form.serviceMode().isOn());
    EXPECT_TRUE(item->isChecked());
}

// Through the real file dialog: the name typed is an existing file, and the only question is
// the program's own, after which the file holds the pages' values.
TEST_F(KeyboardAndHelpTest, SavingOverAFileAsksOneQuestion) {
    const QString existing =
        test::writeScratchFile(link.folder.filePath("set.ZDF"), "[ZYLINDER]\r\nLENGTH=7\r\n");
    form.prompts().chooseFile = UserPrompts::runFileDialog;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &form, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->windowTitle() + "|" + box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            yes != nullptr ? yes->click() : box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The user types the name without its extension, which the dialog adds.
            dialog->setDirectory(link.folder.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                ADD_FAILURE() << "no file name field";
                dialog->reject();
                return;
            }
            name->clear();
            QTest::keyClicks(name, QStringLiteral("set"));
            // The Save button, after this tick: a question it asks gets the next ticks.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);
    control<QAction>("Save1")->trigger();
    user.stop();
    EXPECT_EQ(questions, QStringList{"Confirmation|  Overwrite file ?  "})
        << questions.join(" / ").toStdString();
    EXPECT_TRUE(test::scratchFileContents(existing).contains("[OUTPUT]"));
}

} // namespace
