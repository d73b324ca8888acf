#include "app/pages/ParameterFiles.h"

#include "app/pages/AnalogThrustPage.h"
#include "app/pages/EditorMapping.h"
#include "params/BlockFile.h"
#include "params/EditorModel.h"
#include "params/FileNumber.h"
#include "params/InputFileCheck.h"
#include "params/ParameterBlock.h"
#include "params/ParameterValues.h"
#include "params/ZdfContent.h"
#include "session/EventWait.h"
#include "session/Link.h"

#include "ui_TForm1.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace zuvo {

namespace {

const QString OverwriteQuestion = QStringLiteral("  Overwrite file ?  ");
const QString Confirmation = QStringLiteral("Confirmation");
const QString BadBlock = QStringLiteral("Bad Parameterblock! ");

// Every parameter or block file that cannot be read as a file, at start-up or from the menu.
QString unusableFileMessage(const QString& path, const InputFileCheck& check) {
    const QString text = unreadableFileText(QStringLiteral("parameter file"), path, check);
    return QStringLiteral("  ") + text.left(1).toUpper() + text.mid(1) + QStringLiteral("  ");
}
QString cannotRead(const QString& path) {
    return QStringLiteral("  Cannot read the parameter file %1  ")
        .arg(QDir::toNativeSeparators(path));
}
QString noParameterSet(const QString& path) {
    return QStringLiteral("  %1 holds no parameter set  ").arg(QDir::toNativeSeparators(path));
}
QString cannotSave(const QString& path) {
    return QStringLiteral("  Cannot save the parameter file %1  ")
        .arg(QDir::toNativeSeparators(path));
}
QString notSaved(const QString& reasons) {
    return QStringLiteral("The parameter file was not saved: ") + reasons + QLatin1Char('.');
}

} // namespace

ParameterFiles::ParameterFiles(Ui::TForm1& ui, QWidget& window, Link& link, EditorModel& model,
                               EditorMapping& mapping, AnalogThrustPage& analogPage,
                               ParameterBlock& params, QFileDialog& openDialog,
                               QFileDialog& saveDialog, UserPrompts& prompts)
    : ui_(ui), prompts_(prompts), window_(window), link_(link), model_(model), mapping_(mapping),
      analogPage_(analogPage), params_(params), openDialog_(openDialog), saveDialog_(saveDialog) {
    // Saving over a file asks its own question, after the file-name rule has made the name; the
    // dialog's question would come first and be a second one.
    saveDialog_.setOption(QFileDialog::DontConfirmOverwrite);
    QObject::connect(ui_.Save1, &QAction::triggered, &window_, [this] { SaveToFileClick(); });
    QObject::connect(ui_.ReadfromINIFile1, &QAction::triggered, &window_,
                     [this] { ReadFromFileClick(); });
}

void ParameterFiles::SaveToFileClick() {
    const QString chosen = prompts_.chooseFile(saveDialog_);
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = withZdfExtension(chosen);
    if (QFileInfo::exists(path) && !prompts_.confirm(OverwriteQuestion, Confirmation)) {
        return;
    }
    saveTo(path);
}

bool ParameterFiles::saveTo(const QString& path) {
    EditorMapping& mapping = mapping_;
    if (!mapping.SetVars()) {
        prompts_.message(notSaved(mapping.refusalText()));
        return false;
    }
    const QLocale locale;
    const std::optional<ZdfContent> content =
        fileContent(model_.values(), fileDecimalSeparator(locale));
    // Keys of an existing file are replaced in place; its other sections, keys and comments stay.
    IniFile ini(path);
    if (!content || !writeZdf(ini, *content, locale) || !ini.save()) {
        prompts_.message(cannotSave(path));
        return false;
    }
    // The file holds the values now: the title names it and marks no edit.
    ui_.StatusBar1->showMessage(QStringLiteral("Saved to ") + QDir::toNativeSeparators(path));
    model_.settle({ValueSource::File, QFileInfo(path).fileName()});
    return true;
}

void ParameterFiles::ReadFromFileClick() {
    const QString chosen = prompts_.chooseFile(openDialog_);
    if (chosen.isEmpty()) {
        return;
    }
    GetDataFromIni(withZdfExtension(chosen));
}

bool ParameterFiles::GetDataFromIni(const QString& path) {
    // A pipe or a device is never opened: it could block the window or never end.
    if (const InputFileCheck check = checkInputFile(path); !check.ok()) {
        prompts_.message(unusableFileMessage(path, check));
        return false;
    }
    if (isBlockFileName(QFileInfo(path).fileName().toStdString())) {
        return checkBlockFile(path);
    }
    // The whole file is read and checked before anything is shown, so a file that turns out
    // unusable leaves the pages and the block as they were.
    const IniFile ini(path);
    if (ini.loadState() != IniFile::LoadState::Loaded) {
        prompts_.message(cannotRead(path));
        return false;
    }
    if (!isParameterFile(ini)) {
        prompts_.message(noParameterSet(path));
        return false;
    }
    const ZdfContent content = readZdf(ini);
    takeOverFromFile();
    show(content, QFileInfo(path).fileName());
    return true;
}

bool ParameterFiles::checkBlockFile(const QString& path) {
    if (!zuvo::checkBlockFile(QFile::encodeName(path).toStdString()).valid) {
        prompts_.message(BadBlock);
        return false;
    }
    takeOverFromFile();
    return true;
}

void ParameterFiles::takeOverFromFile() {
    ui_.ReadParam->setEnabled(true);
    // From now on only the Read button replaces the loaded values with the controller's.
    link_.setAutoReadBlock(false);
}

// Values the pages cannot take as written are shown as well as the pages can show them and
// marked, so that the set is not sent or saved until they are corrected.
void ParameterFiles::show(const ZdfContent& content, const QString& fileName) {
    model_.showFile(content, fileName, params_);
    handlePendingEvents();
}

void ParameterFiles::loadAtStart(const QString& path) {
    // Named on the command line: a terminal that started the program hears why it was not loaded.
    const std::function<void(const QString&)> show = prompts_.message;
    prompts_.message = [&show](const QString& text) {
        qWarning().noquote() << text.trimmed();
        show(text);
    };
    const bool loaded = GetDataFromIni(path);
    prompts_.message = show;
    if (!loaded) {
        return; // nothing shown from the file: the controller's block is read as usual
    }
    // A bar that keeps its position reports no change: the labels show the loaded range anyway.
    analogPage_.AnalogPos1Change();
    analogPage_.AnalogPos2Change();
    link_.stopAskingForBlock();
}

} // namespace zuvo
