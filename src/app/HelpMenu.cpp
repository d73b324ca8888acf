#include "app/HelpMenu.h"

#include "app/ServiceMode.h"
#include "app/Shortcuts.h"

#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

// The licence is compiled in from a static library, so its registration is pulled in by hand.
static void initHelpResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function at file scope.
    Q_INIT_RESOURCE(Help);
}

namespace zuvo {

namespace {

const QString kCopyrightResource = QStringLiteral(":/help/copyright");

// Set by the build from the installation folders, relative to the installation prefix.
QString underPrefix(const QString& prefix, const char* relative) {
    return QDir::cleanPath(QDir(prefix).filePath(QString::fromUtf8(relative)));
}

} // namespace

InstalledDocs installedDocs(const QString& programFolder) {
    // For "/usr/bin" this gives "/usr", the installation prefix.
    const QString prefix = QDir::cleanPath(programFolder + QStringLiteral("/.."));
    InstalledDocs docs;
    const QString manFolder = underPrefix(prefix, ZUVO_INSTALL_MAN1DIR);
    // The compressed page is tried first; the first name that exists as a file wins, and none
    // leaves manPage empty.
    for (const char* name : {"zuvotool.1.gz", "zuvotool.1"}) {
        const QString page = QDir(manFolder).filePath(QString::fromLatin1(name));
        if (QFileInfo(page).isFile()) {
            docs.manPage = page;
            break;
        }
    }
    // The doc folder counts only when it exists as a directory; otherwise docFolder stays empty.
    if (const QString folder = underPrefix(prefix, ZUVO_INSTALL_DOCDIR);
        QFileInfo(folder).isDir()) {
        docs.docFolder = folder;
    }
    return docs;
}

QString licenceText(const QString& copyrightFile) {
    QFile file(copyrightFile);
    // A missing resource gives an empty licence; aboutText still leaves its blank lines around it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QString copyright;
    QString licence;
    bool inLicence = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Copyright:")) && copyright.isEmpty()) {
            copyright = line.mid(10).trimmed();
        } else if (line.startsWith(QStringLiteral("License:")) && licence.isEmpty()) {
            // mid(8) drops "License:", so "License: GPL-2+" gives "GPL-2+."; later License fields
            // are skipped because licence is no longer empty.
            licence = line.mid(8).trimmed() + QLatin1Char('.');
            inLicence = true;
        } else if (inLicence && line.startsWith(QLatin1Char(' '))) {
            // A lone " ." is an empty line of the paragraph.
            const QString text = line.trimmed();
            // A continuation line such as " This program is free" adds " This program is free"; "
            // ." becomes a line break.
            licence += text == QStringLiteral(".") ? QStringLiteral("\n") : QLatin1Char(' ') + text;
        } else {
            // Any line that is neither a field nor indented ends the licence paragraph.
            inLicence = false;
        }
    }
    QString text;
    if (!copyright.isEmpty()) {
        text = QStringLiteral("Copyright ") + copyright + QLatin1Char('\n');
    }
    if (!licence.isEmpty()) {
        text += QStringLiteral("Licence: ") + licence;
    }
    return text;
}

AboutFacts aboutFacts(const QString& programFolder) {
    initHelpResources();
    // qVersion() is the Qt the program runs with; QT_VERSION_STR is fixed when it is compiled.
    return {QStringLiteral(ZUVO_VERSION), QString::fromLatin1(qVersion()),
            QStringLiteral(QT_VERSION_STR), licenceText(kCopyrightResource),
            installedDocs(programFolder)};
}

QString aboutText(const AboutFacts& facts) {
    QStringList lines = {
        QStringLiteral("ZuvoTool ") + facts.version,
        QStringLiteral("The setup and commissioning tool for the ZUVO electric linear actuator."),
        QString(),
        QStringLiteral("Qt ") + facts.qtVersion,
    };
    // The build's Qt is named only when it differs from the one that runs.
    if (facts.qtBuildVersion != facts.qtVersion) {
        lines.back() += QStringLiteral(" (built with Qt ") + facts.qtBuildVersion + ')';
    }
    lines << QString() << facts.licence << QString();
    if (!facts.docs.manPage.isEmpty()) {
        lines << QStringLiteral("Manual: man zuvotool (") +
                     QDir::toNativeSeparators(facts.docs.manPage) + ')';
    }
    if (!facts.docs.docFolder.isEmpty()) {
        lines << QStringLiteral("Documentation: ") + QDir::toNativeSeparators(facts.docs.docFolder);
    }
    // When neither the man page nor the doc folder was found, the text points to the source tree
    // instead.
    if (facts.docs.manPage.isEmpty() && facts.docs.docFolder.isEmpty()) {
        lines << QStringLiteral("This copy is not installed: README.md and the manual pages in "
                                "data/man of the source tree describe it.");
    }
    return lines.join(QLatin1Char('\n'));
}

HelpMenu::HelpMenu(Ui::TForm1& ui, QWidget& window, ServiceMode& serviceMode) : window_(window) {
    // With the window as context, each connection ends when the window is destroyed.
    QObject::connect(ui.AboutZuvoTool1, &QAction::triggered, &window, [this] { AboutClick(); });
    QObject::connect(ui.KeyboardShortcuts1, &QAction::triggered, &window,
                     [this] { KeyboardShortcutsClick(); });
    // The same switch as the logo gesture; the tick follows the mode however it was switched.
    QAction* item = ui.ServiceMode1;
    // The tick is set once here; the toggled connection keeps it in step afterwards.
    item->setChecked(serviceMode.isOn());
    QObject::connect(item, &QAction::triggered, &serviceMode, &ServiceMode::toggle);
    QObject::connect(&serviceMode, &ServiceMode::toggled, item, &QAction::setChecked);
}

void HelpMenu::AboutClick() {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About ZuvoTool"),
                                aboutText(aboutFacts(QCoreApplication::applicationDirPath())),
                                QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("AboutZuvoTool"));
    // Plain text, so the licence and the paths are never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void HelpMenu::KeyboardShortcutsClick() {
    // The rows are read on each click, so the table shows the shortcuts as they are now.
    const QList<ShortcutRow> rows = shortcutRows(window_);
    auto* dialog = new QDialog(&window_);
    dialog->setObjectName(QStringLiteral("KeyboardShortcuts"));
    dialog->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // rows.size() is a qsizetype; QTableWidget takes an int row count.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, dialog);
    table->setObjectName(QStringLiteral("ShortcutTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Command")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // No editing, no selection and no focus make the table a view only.
    table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].keys));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].command));
    }
    table->resizeColumnsToContents();
    // Columns are sized to their contents first, then the last column stretches, so "Command"
    // fills the width that is left.
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so rejected() closes the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog->resize(420, 320);
    dialog->open();
}

} // namespace zuvo
