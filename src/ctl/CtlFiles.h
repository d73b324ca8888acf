#pragma once
// The files a command sends or compares, read and checked whole before the port is opened: a file
// that cannot be used ends the command before anything reaches the controller.

#include "ctl/CtlSession.h"
#include "params/IniFile.h"
#include "params/ParameterBlock.h"
#include "params/ParameterValues.h"

#include <QString>

#include <optional>

namespace zuvo {

// The path as the user's system writes it.
QString shownPath(const QString& path);

// The file named by `path`, read whole.
struct CommandFile {
    QString path;
    std::optional<IniFile> ini;
    CtlFailure failure; // why there is no `ini`
};

CommandFile readCommandFile(const QString& path);

// The parameter set a command takes from its file. A key that cannot be used as written refuses
// the file, naming the key and its value, so that nothing the file does not say is sent or passes
// for equal.
struct FileParameters {
    QString path;
    std::optional<ParameterValues> values;
    bool fromBlockSection = false;
    std::optional<ParameterBlock> sendBlock; // for a send: the block its words are taken from
    CtlFailure failure;                      // why there are no `values`
};

enum class FileUse {
    Send,    // the editor sections, as "Read from File" shows them
    Compare, // a backup's [BLOCK] words, else the editor sections
};

FileParameters fileParameters(const QString& path, FileUse use);

} // namespace zuvo
