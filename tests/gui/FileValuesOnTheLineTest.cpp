// What a loaded parameter file lets "Send Parameter-Block" put on the line, in either decimal
// notation: values the pages cannot take as written are marked and keep the set from the line.

#include "SimulatedLink.h"
#include "app/TForm1.h"
#include "app/live/ReceiveDispatcher.h"
#include "app/pages/EditorMapping.h"
#include "app/pages/ParameterFiles.h"
#include "app/pages/ParameterTransfer.h"
#include "common/ExampleParameterFile.h"
#include "common/ScratchFile.h"
#include "device/ReplyFrames.h"
#include "gui/WindowInLocale.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/TColor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zuvo;

namespace {

// These are the two locales the suite runs in: a decimal comma and a decimal point.
const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

template <class T> T* child(TForm1& form, const char* name) {
    // As with the fixture's control helper, a missing control is recorded as a failure and null is
    // returned.
    T* c = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The window on the simulated actuator: what a loaded file lets "Send Parameter-Block" put on the
// line, and what "Save to File" writes.
class FileValuesOnTheLine : public test::WindowInLocale {
protected:
    // The base setup runs first, so the window exists when the file dialog hook is replaced. The
    // hook returns whatever chosen holds at the moment of the save, so a case can point Save at a
    // new path just before triggering it. The log is cleared so that wordWrites sees only what the
    // test itself causes.
    void SetUp() override {
        WindowInLocale::SetUp();
        form.prompts().chooseFile = [this](QFileDialog&) { return chosen; };
        link.sim.clearLog();
    }

    // An edit's own background, or the background any other control is drawn on.
    static bool red(const QWidget* widget) {
        // Comboboxes, sliders and toggle buttons are marked on the background they are drawn on,
        // and line edits on their own field.
        const QPalette::ColorRole role =
            qobject_cast<const QLineEdit*>(widget) != nullptr ? QPalette::Base : QPalette::Window;
        return widget->palette().color(role) == tcolor(tc::Red);
    }
    // Every load writes to the same name, site.ZDF, in the link's folder, so the tooltips and
    // refusals can be checked for that name. A failed load is recorded but does not stop the test.
    QString load(const QByteArray& content) {
        const QString path = link.folder.filePath("site.ZDF");
        zuvo::test::writeScratchFile(path, content);
        EXPECT_TRUE(form.parts().parameterFiles.GetDataFromIni(path));
        return path;
    }
    // Only requests starting with "SP" are counted as word writes, so reads and polls on the line
    // do not show up here.
    std::vector<std::string> wordWrites() const {
        return test::requestsStartingWith(link.sim, "SP");
    }

    QString chosen;
};

// Every value the pages cannot take as written marks its control red with a tooltip naming the
// key and the value; Send and Save refuse, naming them, and nothing reaches the line, until the
// user changes that control.
TEST_P(FileValuesOnTheLine, AValueNotUsableAsWrittenIsMarkedAndKeepsTheSetFromTheLine) {
    // The separator comes from the current default locale, so the hysteresis correction types
    // "0,25" or "0.25" to match the locale under test.
    const QString sep = QLocale().decimalPoint();
    // Each case replaces one line of the example file, names the control that must turn red and
    // the text that must appear in the tip and in both refusals, and gives the change a user would
    // make to that control.
    const struct {
        const char* from; // a line of the example file (500 mm, 60 turns)
        QByteArray to;
        const char* control;
        const char* names; // in the tooltip and the refusals
        std::function<void(TForm1&)> correct;
    } cases[] = {
        {"LENGTH=500", "LENGTH=abc", "Laenge", "LENGTH=\"abc\"",
         [](TForm1& f) { child<QLineEdit>(f, "Laenge")->setText("500"); }},
        {"LENGTH=500", QByteArray("LENGTH=10") + '\0' + "00", "Laenge", "LENGTH=\"10\\x0000\"",
         [](TForm1& f) { child<QLineEdit>(f, "Laenge")->setText("500"); }},
        {"LENGTH=500", "LENGTH=99999999999", "Laenge", "LENGTH=\"99999999999\"",
         [](TForm1& f) { child<QLineEdit>(f, "Laenge")->setText("500"); }},
        {"LENGTH=500", "LENGTH=inf", "Laenge", "LENGTH=\"inf\"",
         [](TForm1& f) { child<QLineEdit>(f, "Laenge")->setText("500"); }},
        {"GEAR=60", "GEAR=100000", "Turns", "GEAR=\"100000\"",
         [](TForm1& f) { child<QLineEdit>(f, "Turns")->setText("60"); }},
        {"GEAR=60", "GEAR=60.5", "Turns", "GEAR=\"60.5\"",
         [](TForm1& f) { child<QLineEdit>(f, "Turns")->setText("60"); }},
        {"DIRECTION=1", "DIRECTION=7", "BT", "DIRECTION=\"7\"",
         [](TForm1& f) { child<QRadioButton>(f, "TB")->click(); }},
        {"HYSTERESIS=0,25", "HYSTERESIS=100000", "Hysterese", "HYSTERESIS=\"100000\"",
         [sep](TForm1& f) { child<QLineEdit>(f, "Hysterese")->setText("0" + sep + "25"); }},
        {"Funktion1=1", "Funktion1=99999", "D31", "[OUTPUT] Funktion1=\"99999\"",
         [](TForm1& f) { child<PictureToggleButton>(f, "D31")->click(); }},
        {"Funktion1=1", "Funktion1=-3", "D11", "[OUTPUT] Funktion1=\"-3\"",
         [](TForm1& f) { child<PictureToggleButton>(f, "D11")->click(); }},
        {"Funktion=517", "Funktion=77", "AnalogComboBox1", "[ANALOG] Funktion=\"77\"",
         [](TForm1& f) {
             // An Up and then a Down key press change the selection through the keyboard, which
             // counts as a change by the user, and this is what ends the mark.
             auto* box = child<QComboBox>(f, "AnalogComboBox1");
             QTest::keyClick(box, Qt::Key_Up);
             QTest::keyClick(box, Qt::Key_Down);
         }},
        {"Funktion1=3082", "Funktion1=70000", "AnlaufZ2", "[ANLAUF] Funktion1=\"70000\"",
         [](TForm1& f) {
             // The mark is on AnlaufZ2, but the correction steps AnlaufZ1, so a change made to the
             // other delay slider also clears it.
             child<QSlider>(f, "AnlaufZ1")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"Funktion2=9557", "Funktion2=abc", "Anlauf1", "[ANLAUF] Funktion2=\"abc\"",
         [](TForm1& f) { child<QLineEdit>(f, "Anlauf1")->setText("1400"); }},
        {"Analog2=500", "Analog2=nan", "AnalogPos2", "Analog2=\"nan\"",
         [](TForm1& f) {
             child<QSlider>(f, "AnalogPos2")->triggerAction(QAbstractSlider::SliderSingleStepSub);
         }},
        {"Analog1=0", "Analog1=-5", "AnalogPos1", "Analog1=\"-5\"",
         [](TForm1& f) {
             child<QSlider>(f, "AnalogPos1")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"Pos3=-1", "Pos3=-2", "DOPos3", "Pos3=\"-2\"",
         [](TForm1& f) { child<QLineEdit>(f, "DOPos3")->setText("-1"); }},
        {"Pos3=-1", "Pos3=1200", "DOPos3", "Pos3=\"1200\"",
         [](TForm1& f) { child<QLineEdit>(f, "DOPos3")->setText("-1"); }},
    };
    // Each case starts from a fresh copy of the example file. The ASSERT stops the case if the
    // example no longer holds the line to replace, because otherwise the case would load an
    // unchanged file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QByteArray content = zuvo::test::kExampleParameterFile;
        ASSERT_TRUE(content.contains(c.from));
        // replace changes content in place, so the file loaded here holds exactly one altered
        // line.
        const QString path = load(content.replace(c.from, c.to));
        QWidget* marked = control<QWidget>(c.control);
        EXPECT_TRUE(red(marked));
        EXPECT_TRUE(marked->toolTip().contains(c.names)) << marked->toolTip().toStdString();
        EXPECT_TRUE(marked->toolTip().contains("site.ZDF")) << marked->toolTip().toStdString();

        // Send is clicked first and Save second, so the two refusals arrive in that order, one
        // message each. Any other message would make the count differ from two.
        messages.clear();
        link.sim.clearLog();
        form.findChild<QPushButton*>("SaveParam")->click();
        chosen = link.folder.filePath("copy.ZDF");
        form.findChild<QAction*>("Save1")->trigger();
        EXPECT_TRUE(wordWrites().empty());
        EXPECT_EQ(messages.size(), 2);
        const QString notSent = messages.value(0);
        EXPECT_TRUE(notSent.startsWith("The Parameter-Block was not sent"))
            << notSent.toStdString();
        EXPECT_TRUE(notSent.contains(c.names)) << notSent.toStdString();
        EXPECT_TRUE(notSent.contains("site.ZDF")) << notSent.toStdString();
        const QString notSaved = messages.value(1);
        EXPECT_TRUE(notSaved.startsWith("The parameter file was not saved"))
            << notSaved.toStdString();
        EXPECT_TRUE(notSaved.contains(c.names)) << notSaved.toStdString();
        // The refused save must not create the file. Removing it anyway keeps a leftover from one
        // case out of the next.
        EXPECT_FALSE(QFileInfo::exists(chosen));
        QFile::remove(chosen);

        // After the correction the control must lose both its red mark and the file text in its
        // tip, and a send of the whole set must be accepted again.
        c.correct(form);
        EXPECT_FALSE(red(marked));
        EXPECT_FALSE(marked->toolTip().contains(c.names)) << marked->toolTip().toStdString();
        EXPECT_TRUE(form.parts().editorMapping.SetVars())
            << form.parts().editorMapping.refusalText().toStdString();
    }
    // Once corrected the set goes out.
    messages.clear();
    // The last loaded file has been corrected, so a send now goes out as 36 "SP" requests and
    // shows no message.
    form.findChild<QPushButton*>("SaveParam")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(wordWrites().size(), 36U);
}

// The marks last until the user corrects the control, another file is loaded or the controller's
// block is shown; a switch position beyond the stroke is refused from a received block too.
TEST_P(FileValuesOnTheLine, AnotherFileOrTheControllersBlockEndsTheMarks) {
    // The two replacements are chained on the same array, so one file marks both the analog
    // combobox and the first output toggle.
    QByteArray bad = zuvo::test::kExampleParameterFile;
    bad.replace("Funktion=517", "Funktion=77").replace("Funktion1=1", "Funktion1=64");
    load(bad);
    QWidget* box = control<QWidget>("AnalogComboBox1");
    EXPECT_TRUE(red(box));
    EXPECT_TRUE(red(control<QWidget>("D11")));
    EXPECT_FALSE(form.parts().editorMapping.SetVars());
    const QString why = form.parts().editorMapping.refusalText();
    EXPECT_TRUE(why.contains("they would send 69")) << why.toStdString();
    EXPECT_TRUE(why.contains("segment 1 must be a whole number of 0..63")) << why.toStdString();

    // Loading a valid file clears both the marks and the tooltip that named the old file's value,
    // and the set is accepted again.
    load(zuvo::test::kExampleParameterFile);
    EXPECT_FALSE(red(box));
    EXPECT_TRUE(box->toolTip().isEmpty());
    EXPECT_TRUE(form.parts().editorMapping.SetVars());

    // The bad file is loaded again so that the next step shows the controller's block, and not a
    // new file, ending the marks.
    load(bad);
    ASSERT_TRUE(red(box));
    // The controller's block, with switch position 3 at 1200 mm on a 1000 mm stroke.
    ParameterBlockReply reply;
    // Words not listed stay at 0xFFFF, the value the later switch positions take when not set.
    // Words 24 and 25 hold 0xE000 and 1, which is 0x1E000 = 122880 counts. With 100 turns (word 2
    // is 1000 tenths) over a 1000 mm stroke that gives 122880 * 1000 / (100 * 1024) = 1200 mm.
    reply.words.assign(36, 0xFFFF);
    for (const auto& [index, word] : std::vector<std::pair<int, std::uint16_t>>{
             {0, 0},       {1, 1000},   {2, 1000}, {3, 0},       {4, 10},      {5, 0},  {6, 0},
             {7, 0},       {8, 0},      {9, 0},    {10, 0},      {11, 0},      {12, 0}, {13, 0},
             {14, 0x0A0A}, {15, 9557},  {16, 0},   {17, 0},      {18, 0x9000}, {19, 1}, {20, 20480},
             {21, 0},      {22, 40960}, {23, 0},   {24, 0xE000}, {25, 1}}) {
        reply.words[static_cast<std::size_t>(index)] = word;
    }
    // Showing the received block replaces the file's values, so the file marks go away, while the
    // pages' own rule still applies to what arrived.
    form.parts().receiveDispatcher.applyBlock(reply);
    EXPECT_FALSE(red(box));
    EXPECT_FALSE(red(control<QWidget>("D11")));
    EXPECT_TRUE(red(control<QWidget>("DOPos3")));
    messages.clear();
    form.findChild<QPushButton*>("SaveParam")->click();
    // Only Send is clicked this time, so exactly one refusal is expected, naming switch position
    // 3.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("switch position 3 (1200" + QLocale().decimalPoint() +
                                     "00 mm) lies beyond the stroke of 1000 mm"))
        << messages[0].toStdString();
    EXPECT_TRUE(wordWrites().empty());
}

// Both locales run every test of the suite, so the file values and the refusals are checked with a
// decimal comma and with a decimal point.
INSTANTIATE_TEST_SUITE_P(DecimalCommaAndPoint, FileValuesOnTheLine,
                         ::testing::Values(kComma, kPoint));

} // namespace
