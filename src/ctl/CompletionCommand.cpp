// zuvoctl completion bash: the completion script, made from the command table. The build runs it
// for the package, and a user without the package sources its output.

#include "ctl/CtlCommands.h"
#include "ctl/CtlCompletion.h"
#include "ctl/CtlOutput.h"

namespace zuvo {

int runCompletion(const CtlArguments&) {
    print(stdout, bashCompletionScript(ctlCommandSyntax()));
    return ExitDone;
}

} // namespace zuvo
