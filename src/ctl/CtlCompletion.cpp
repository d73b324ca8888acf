/*
 * Builds the bash completion script of zuvoctl from the command syntax table. One pass over the
 * commands gathers three things: every command name, each value option once, and one case arm per
 * command that sets the words the script offers after that command. These fill five placeholders
 * of a fixed script. At completion time the script first scans the words before the cursor for the
 * command, then answers by the previous word, by the position before any command, or by the
 * command's arm.
 */
#include "ctl/CtlCompletion.h"

namespace zuvo {

namespace {

// Bash's case pattern of `words`: "a|b|c".
QString casePattern(const QStringList& words) {
    // Joined with '|', the words become alternatives of one bash case pattern, e.g.
    // {"--port","--db"} gives "--port|--db".
    return words.join(QLatin1Char('|'));
}

} // namespace

QString bashCompletionScript(const QList<CommandSyntax>& commands) {
    QStringList names;
    QStringList valueOptions;
    QString commandCases;
    for (const CommandSyntax& command : commands) {
        names << command.name;
        for (const QString& option : command.valueOptions) {
            // An option that several commands take appears once in the pattern.
            if (!valueOptions.contains(option)) {
                valueOptions << option;
            }
        }
        QStringList actionWords;
        for (const auto& action : command.actions) {
            actionWords << action.first;
        }
        // Action words come first. Otherwise "none" is used when the command takes no operands,
        // "files" when it takes operands but lists no choices, and else its choices. The script's
        // tail tests exactly "files" and "none". Example: operands 0 and no actions gives "none",
        // so only options are offered.
        const QString operands = !actionWords.isEmpty()  ? actionWords.join(QLatin1Char(' '))
                                 : command.operands == 0 ? QStringLiteral("none")
                                 : command.operandChoices.isEmpty()
                                     ? QStringLiteral("files")
                                     : command.operandChoices.join(QLatin1Char(' '));
        // Each arm sets $options (value options, flags, --help) and $operands, which the tail of
        // the script reads once the case has matched.
        commandCases +=
            QStringLiteral("        %1) options=\"%2\"; operands=\"%3\" ;;\n")
                .arg(command.name,
                     (command.valueOptions + command.flags + QStringList{QStringLiteral("--help")})
                         .join(QLatin1Char(' ')),
                     operands);
    }
    // Offered only while no command has been typed yet and the current word starts with '-'.
    const QStringList globals = GlobalValueOptions + GlobalFlags +
                                QStringList{QStringLiteral("--help"), QStringLiteral("--version")};
    QStringList ports;
    // A fixed list of COM1 to COM8, offered after --port.
    for (int n = 1; n <= 8; ++n) {
        ports << QStringLiteral("COM%1").arg(n);
    }
    // The value options fill %1 twice. In the scan, ((i++)) skips an option's value so it is not
    // taken for the command. After such an option the reply is emptied, because its value is free
    // text. The -o, --device, --port and --direction arms come before %1, and bash takes the first
    // matching arm, so they win. An unknown command returns with no reply.
    return QStringLiteral(
               "# bash completion for zuvoctl, made by \"zuvoctl completion bash\" from its "
               "command table.\n"
               "_zuvoctl() {\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    local command= i options operands\n"
               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "        case ${COMP_WORDS[i]} in\n"
               "        --) break ;;\n"
               "        %1) ((i++)) ;;\n"
               "        -*) ;;\n"
               "        *) command=${COMP_WORDS[i]}; break ;;\n"
               "        esac\n"
               "    done\n"
               "    case $prev in\n"
               "    -o|--device) compopt -o filenames 2>/dev/null\n"
               "        COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
               "    --port) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return ;;\n"
               "    --direction) COMPREPLY=($(compgen -W \"cw ccw\" -- \"$cur\")); return ;;\n"
               "    %1) COMPREPLY=(); return ;;\n"
               "    esac\n"
               "    if [[ -z $command ]]; then\n"
               "        if [[ $cur == -* ]]; then\n"
               "            COMPREPLY=($(compgen -W \"%3\" -- \"$cur\"))\n"
               "        else\n"
               "            COMPREPLY=($(compgen -W \"%4 help\" -- \"$cur\"))\n"
               "        fi\n"
               "        return\n"
               "    fi\n"
               "    case $command in\n"
               "%5"
               "        help) COMPREPLY=($(compgen -W \"%4\" -- \"$cur\")); return ;;\n"
               "        *) return ;;\n"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
               "    elif [[ $operands == files ]]; then\n"
               "        compopt -o filenames 2>/dev/null\n"
               "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
               "    elif [[ $operands != none ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$operands\" -- \"$cur\"))\n"
               "    fi\n"
               "}\n"
               "complete -F _zuvoctl zuvoctl\n")
        .arg(casePattern(valueOptions), ports.join(QLatin1Char(' ')),
             globals.join(QLatin1Char(' ')), names.join(QLatin1Char(' ')), commandCases);
}

} // namespace zuvo
