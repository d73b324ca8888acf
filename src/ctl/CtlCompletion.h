#pragma once
// The bash completion of zuvoctl, made from its command table so that it offers what the parser
// takes: the commands, each command's options, the values some options have and file names.

#include "ctl/CtlArguments.h"

#include <QList>
#include <QString>

namespace zuvo {

QString bashCompletionScript(const QList<CommandSyntax>& commands);

} // namespace zuvo
