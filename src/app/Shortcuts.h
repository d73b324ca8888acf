#pragma once
// The window's keyboard shortcuts and the list the Keyboard Shortcuts dialog shows. A shortcut
// sits on the menu item or button it stands for, so pressing it is choosing or clicking that
// control: the same handler runs and the busy state refuses it in the same way. The list is read
// back from the controls, so it shows what the keys really do.

#include <QList>
#include <QString>

class QWidget;

namespace Ui {
class TForm1;
}

namespace zuvo {

// Ctrl+O Read from File, Ctrl+S Save to File, Ctrl+L Live Chart, F5 Read Parameter-Block, Esc
// leaves the recording view, F1 the list of shortcuts.
void assignShortcuts(Ui::TForm1& ui);

struct ShortcutRow {
    QString keys;    // as the desktop writes them, e.g. "Ctrl+O"
    QString command; // "Values > Save to File", "Read Parameter-Block", "Setup menu"

    bool operator==(const ShortcutRow&) const = default;
};

// Every shortcut of `window`: the menus' Alt keys and the menu items' shortcuts in menu order,
// then the buttons' and other actions'.
QList<ShortcutRow> shortcutRows(const QWidget& window);

// A caption as the user reads it: the mnemonic marks taken out ("&Save to File" is
// "Save to File", "&&" an ampersand).
QString withoutMnemonic(const QString& caption);

} // namespace zuvo
