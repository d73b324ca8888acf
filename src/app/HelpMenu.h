#pragma once
// The Help menu: "About ZuvoTool" (version, Qt, licence, where the manual and documentation are
// installed), "Keyboard Shortcuts" (every shortcut, read from the controls) and "Service Mode",
// which switches service mode as the logo gesture does, for a user who does not know the gesture.

#include <QString>

class QWidget;

namespace Ui {
class TForm1;
}

namespace zuvo {

class ServiceMode;

// Where the installed manual page and documentation folder are; empty when not installed.
struct InstalledDocs {
    QString manPage;
    QString docFolder;
};

// For a program in `programFolder` (<prefix>/bin when installed).
InstalledDocs installedDocs(const QString& programFolder);

struct AboutFacts {
    QString version;
    QString qtVersion;      // the Qt the program runs with
    QString qtBuildVersion; // the Qt it was built with
    QString licence;        // from the package's copyright file
    InstalledDocs docs;
};

// The facts of this program, built from what the build and the installation say.
AboutFacts aboutFacts(const QString& programFolder);
QString aboutText(const AboutFacts& facts);

// The copyright holder and licence of a Debian copyright file, as one paragraph.
QString licenceText(const QString& copyrightFile);

class HelpMenu {
public:
    HelpMenu(Ui::TForm1& ui, QWidget& window, ServiceMode& serviceMode);

    // Both open a window-modal box (objects "AboutZuvoTool" and "KeyboardShortcuts") and return.
    void AboutClick();
    void KeyboardShortcutsClick();

private:
    QWidget& window_;
};

} // namespace zuvo
