/*
 * Reads and checks the file a send or comparison uses before any port is opened. readCommandFile
 * runs the input check the window uses, then loads the INI and turns each failed load into a usage
 * failure. fileParameters builds on it: for a comparison it takes the values wherever they are
 * found, and for a send it needs a parameter set whose every key is usable and that forms a block.
 */
#include "ctl/CtlFiles.h"

#include "params/EditorText.h"
#include "params/InputFileCheck.h"
#include "params/ParameterComparison.h"
#include "params/ZdfContent.h"
#include "session/BlockTransfer.h"

#include <QDir>

namespace zuvo {

QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

CommandFile readCommandFile(const QString& path) {
    CommandFile file{path, std::nullopt, {}};
    // The same check and words as the window's "Read from File"; a pipe or device is not opened.
    if (const InputFileCheck check = checkInputFile(file.path); !check.ok()) {
        // A file that cannot be used is a usage error (ExitUsage), like a bad option.
        file.failure = {ExitUsage, unreadableFileText(QStringLiteral("file"), file.path, check)};
        return file;
    }
    IniFile ini(file.path);
    // Loaded moves the INI into the result, and Missing has its own message. Unusable breaks out
    // to the general message below, which also covers any state the switch does not name.
    switch (ini.loadState()) {
    case IniFile::LoadState::Loaded:
        file.ini = std::move(ini);
        return file;
    case IniFile::LoadState::Missing:
        file.failure = {
            ExitUsage,
            QStringLiteral("%1 does not exist: check the name").arg(shownPath(file.path))};
        return file;
    case IniFile::LoadState::Unusable:
        break;
    }
    file.failure = {ExitUsage, QStringLiteral("%1 cannot be read: it is a folder, too large, or "
                                              "not readable for you")
                                   .arg(shownPath(file.path))};
    return file;
}

FileParameters fileParameters(const QString& given, FileUse use) {
    const CommandFile file = readCommandFile(given);
    // The path is carried over; if the file could not be read, its failure is passed on as it
    // stands.
    FileParameters out{file.path, std::nullopt, false, std::nullopt, file.failure};
    if (!file.ini) {
        return out;
    }
    const IniFile& ini = *file.ini;
    const QString path = shownPath(file.path);
    // The failure text is filled even when values were found; callers read it only when `values`
    // is empty, as its field says.
    if (use == FileUse::Compare) {
        FileValues values = parameterFileValues(ini);
        out.values = std::move(values.values);
        out.fromBlockSection = values.fromBlockSection;
        out.failure = {ExitUsage,
                       QStringLiteral("%1 cannot be compared: %2").arg(path, values.problem)};
        return out;
    }
    // A send needs the editor sections. A file with [BLOCK] keys only is pointed to restore
    // instead.
    if (!isParameterFile(ini)) {
        const bool backupOnly = !ini.keys(QString::fromLatin1(BlockSectionName)).isEmpty();
        out.failure = {ExitUsage,
                       backupOnly ? QStringLiteral("%1 holds only a block section: send it with "
                                                   "zuvoctl restore")
                                        .arg(path)
                                  : QStringLiteral("%1 holds no parameter set: give a .ZDF file "
                                                   "saved by ZuvoTool or zuvoctl read")
                                        .arg(path)};
        return out;
    }
    // The words are made here, once: a file the send would refuse is refused before the port is
    // opened, naming every key that cannot be used.
    UsableFileValues values = usableFileValues(ini);
    // Values are kept only when a block could be made from them, so a send never has values
    // without the block its words come from.
    if (values.values) {
        out.sendBlock = valuesBlock(*values.values);
    }
    if (out.sendBlock) {
        out.values = std::move(values.values);
    }
    // Set on every path, as above. The problems name each unusable key; the general words are used
    // only when none were given.
    out.failure = {ExitUsage, QStringLiteral("%1 cannot be sent: %2; nothing was sent")
                                  .arg(path, values.problems.isEmpty()
                                                 ? QStringLiteral("its values cannot be used")
                                                 : values.problems.join(QStringLiteral("; ")))};
    return out;
}

} // namespace zuvo
