/*
 * Puts shortcuts on the window's menu actions and buttons, and builds the shortcut list by reading
 * those controls back. shortcutRows() walks the menu bar first and records each menu item it
 * passes. It then adds the buttons that belong to the window itself, and finally the actions that
 * are neither already listed nor menus. A control's optional kWhere property adds where its key
 * works to the command text.
 */
#include "app/Shortcuts.h"

#include "ui_TForm1.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QWidget>

namespace zuvo {

namespace {

// Where a button's shortcut works when that is not plain from its caption.
constexpr char kWhere[] = "shortcutWhere";

// Joins several sequences with a comma, each written in the platform's native wording; for
// example, two shortcuts give "Ctrl+O, Ctrl+P".
QString keysText(const QList<QKeySequence>& sequences) {
    QStringList keys;
    for (const QKeySequence& sequence : sequences) {
        keys << sequence.toString(QKeySequence::NativeText);
    }
    return keys.join(QStringLiteral(", "));
}

// The caption without its mnemonic marks, plus the kWhere property in brackets when it is set. For
// example, "&Back" with kWhere "recording view" gives "Back (recording view)".
QString commandOf(const QObject& control, const QString& caption) {
    QString command = withoutMnemonic(caption);
    if (const QString where = control.property(kWhere).toString(); !where.isEmpty()) {
        command += QStringLiteral(" (") + where + QLatin1Char(')');
    }
    return command;
}

// Dialogs that the window owns have their own keys; only the window's are listed.
bool inWindow(const QObject* control, const QWidget& window) {
    // A null pointer or an object that is not a widget counts as outside the window, so an action
    // whose parent is not a widget is skipped.
    const auto* widget = qobject_cast<const QWidget*>(control);
    return widget != nullptr && widget->window() == &window;
}

} // namespace

void assignShortcuts(Ui::TForm1& ui) {
    ui.ReadfromINIFile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ui.Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ui.KeyboardShortcuts1->setShortcut(QKeySequence(Qt::Key_F1));
    // Looked up by name, so assignShortcuts() must run after this action exists; if it is absent,
    // Ctrl+L is simply not assigned.
    if (auto* chart = ui.Values1->findChild<QAction*>(QStringLiteral("LiveChart1"))) {
        chart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    }
    // Buttons take their shortcut only while they are shown: F5 not in the recording view or
    // while the block buttons are greyed, Esc only there.
    ui.ReadParam->setShortcut(QKeySequence(Qt::Key_F5));
    ui.Button9->setShortcut(QKeySequence(Qt::Key_Escape));
    ui.Button9->setProperty(kWhere, QStringLiteral("recording view"));
}

QList<ShortcutRow> shortcutRows(const QWidget& window) {
    QList<ShortcutRow> rows;
    QList<const QAction*> listed;
    if (const auto* bar = window.findChild<QMenuBar*>()) {
        for (const QAction* entry : bar->actions()) {
            const QMenu* menu = entry->menu();
            if (menu == nullptr) {
                continue;
            }
            const QString title = withoutMnemonic(menu->title());
            // QKeySequence::mnemonic gives the Alt key marked by an '&' in the title: "&Values"
            // yields Alt+V. A title without a mark adds no menu row.
            if (const QKeySequence opens = QKeySequence::mnemonic(menu->title());
                !opens.isEmpty()) {
                rows.append({keysText({opens}), title + QStringLiteral(" menu")});
            }
            for (const QAction* item : menu->actions()) {
                // Every item of a menu is recorded, whether or not it has a shortcut, so the last
                // loop does not list it a second time.
                listed << item;
                if (!item->shortcuts().isEmpty()) {
                    rows.append({keysText(item->shortcuts()),
                                 title + QStringLiteral(" > ") + commandOf(*item, item->text())});
                }
            }
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (inWindow(button, window) && !button->shortcut().isEmpty()) {
            rows.append({keysText({button->shortcut()}), commandOf(*button, button->text())});
        }
    }
    for (const QAction* action : window.findChildren<QAction*>()) {
        // This last pass catches actions outside the menu bar. Actions that own a menu are
        // skipped, and the action's parent must be a widget of this window.
        if (!listed.contains(action) && action->menu() == nullptr &&
            inWindow(action->parent(), window) && !action->shortcuts().isEmpty()) {
            rows.append({keysText(action->shortcuts()), commandOf(*action, action->text())});
        }
    }
    return rows;
}

QString withoutMnemonic(const QString& caption) {
    QString visible;
    visible.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A trailing '&' has no next character and is kept as it is. "Save && &Load" becomes "Save
        // & Load".
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i; // "&&" is one ampersand, "&x" an underlined x
        }
        visible += caption[i];
    }
    return visible;
}

} // namespace zuvo
