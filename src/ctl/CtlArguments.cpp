/*
 * Parses zuvoctl's command line in two passes. The global options before the command are collected
 * first; they are then put in front of the remaining arguments and checked, with them, against the
 * named command's CommandSyntax. Every refusal is one error string in CtlArguments, and parsing
 * stops at the first. An unknown name gets a suggestion from nearestName, which takes the one
 * longer name the input starts, or else the name with the fewest typing mistakes, at most two. The
 * usage texts are built here from the command table, and port numbers and second counts are parsed
 * here too.
 */
#include "ctl/CtlArguments.h"

#include <algorithm>
#include <vector>

namespace zuvo {

namespace {

// The highest port parsePortName accepts; COM256 is refused.
constexpr int kMaxPort = 255;
// 86400 seconds, one day: the highest value parseSeconds accepts.
constexpr int kMaxSeconds = 24 * 60 * 60;

} // namespace

namespace {

const QString kHelp = QStringLiteral("--help");
const QString kShortHelp = QStringLiteral("-h");
const QString kVersion = QStringLiteral("--version");
const QString kEndOfOptions = QStringLiteral("--");

// A lone "-" is an operand, as in "-o -" for standard output.
bool isOption(const QString& argument) {
    return argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-");
}

bool isHelp(const QString& argument) {
    return argument == kHelp || argument == kShortHelp;
}

// The hint appended to an unknown name, such as " (did you mean --port?)", or empty when no name
// is close.
QString suggestion(const QString& given, const QStringList& names) {
    const std::optional<QString> nearest = nearestName(given, names);
    return nearest ? QStringLiteral(" (did you mean %1?)").arg(*nearest) : QString();
}

// Typing mistakes between two names: letters left out, added, changed or swapped.
qsizetype typingDistance(const QString& a, const QString& b) {
    // Dynamic programming over prefixes: at(i, j) is the distance between the first i characters
    // of a and the first j of b. Each step is one deletion, insertion or substitution, and
    // swapping two adjacent characters also costs one. "sectro" against "sector" is 1, through the
    // swap.
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<qsizetype>> d(static_cast<std::size_t>(n + 1),
                                          std::vector<qsizetype>(static_cast<std::size_t>(m + 1)));
    const auto at = [&d](qsizetype i, qsizetype j) -> qsizetype& {
        return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    };
    // Turning a prefix into the empty string, or back, takes one deletion or insertion per
    // character.
    for (qsizetype i = 0; i <= n; ++i) {
        at(i, 0) = i;
    }
    for (qsizetype j = 0; j <= m; ++j) {
        at(0, j) = j;
    }
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(n, m);
}

// The options given before the command: the global ones only, since the command that says what
// else an option means is not known yet.
struct Leading {
    QStringList arguments; // as given, each value option with its value
    qsizetype next = 0;    // the first argument after them
    bool help = false;
    bool version = false;
    QString error;
};

// Stops at the first argument that is not an option, which is taken as the command, or just after
// "--". next is bound to the loop counter, so it ends on the command's index.
Leading leadingOptions(const QStringList& arguments) {
    Leading out;
    qsizetype& i = out.next;
    for (; i < arguments.size() && isOption(arguments[i]); ++i) {
        const QString& a = arguments[i];
        if (a == kEndOfOptions) {
            ++i;
            break;
        }
        if (isHelp(a)) {
            out.help = true;
            continue;
        }
        if (a == kVersion) {
            out.version = true;
            continue;
        }
        // The option's name is the part before "=", or the whole argument when there is none.
        const QString name = a.section(QLatin1Char('='), 0, 0);
        if (GlobalFlags.contains(name)) {
            out.arguments << a;
        } else if (GlobalValueOptions.contains(name)) {
            out.arguments << a;
            // In "--port 3" the next argument is kept with the option as given; the second pass
            // checks that value.
            if (!a.contains(QLatin1Char('=')) && i + 1 < arguments.size()) {
                out.arguments << arguments[++i];
            }
        } else {
            // Refused at once: "--prot" gives "unknown option: --prot (did you mean --port?)", one
            // swap away.
            out.error = QStringLiteral("unknown option: %1%2")
                            .arg(a, suggestion(name, GlobalValueOptions + GlobalFlags +
                                                         QStringList{kHelp, kVersion}));
            return out;
        }
    }
    return out;
}

// The pointer points into `commands` and is valid only while that list lives.
const CommandSyntax* findCommand(const QString& name, const QList<CommandSyntax>& commands) {
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const CommandSyntax& c) { return c.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

QStringList commandNames(const QList<CommandSyntax>& commands) {
    QStringList names;
    for (const CommandSyntax& command : commands) {
        names << command.name;
    }
    return names;
}

QString unknownCommand(const QString& name, const QList<CommandSyntax>& commands) {
    return QStringLiteral("unknown command: ") + name + suggestion(name, commandNames(commands));
}

// The options and operands of `syntax`'s command, in `arguments` (leading ones first).
void parseCommandArguments(const QStringList& arguments, const CommandSyntax& syntax,
                           CtlArguments& out) {
    // Arguments are read left to right; everything after "--" is an operand, and so is any other
    // argument not starting with "-", wherever it stands.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == kEndOfOptions) {
            out.operands += arguments.mid(i + 1);
            break;
        }
        if (!isOption(a)) {
            out.operands << a;
            continue;
        }
        const qsizetype equals = a.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? a : a.left(equals);
        if (syntax.flags.contains(name)) {
            if (equals >= 0) {
                out.error = QStringLiteral("option %1 takes no value: %2").arg(name, a);
                return;
            }
            // A flag given twice is kept once.
            if (!out.flags.contains(name)) {
                out.flags << name;
            }
        } else if (syntax.valueOptions.contains(name)) {
            // Two ports or two files for one command: which one a script meant is not known.
            if (out.values.contains(name) && !syntax.repeatable.contains(name)) {
                out.error = QStringLiteral("option %1 is given twice: give it once").arg(name);
                return;
            }
            QString value;
            if (equals >= 0) {
                value = a.mid(equals + 1);
            } else if (i + 1 < arguments.size() && !isOption(arguments[i + 1])) {
                value = arguments[++i];
            } else if (i + 1 < arguments.size()) {
                // "-o --port 3" is a forgotten value, not a file named "--port".
                out.error = QStringLiteral("option %1 needs a value, not the option %2: write "
                                           "%1=VALUE for a value that starts with -")
                                .arg(name, arguments[i + 1]);
                return;
            } else {
                out.error = QStringLiteral("option %1 needs a value").arg(name);
                return;
            }
            // An empty variable in a script must not fall back to the stored port or a default
            // file name: it would write to another cylinder or another file.
            if (value.trimmed().isEmpty()) {
                out.error = QStringLiteral("option %1 has an empty value: give one or leave the "
                                           "option out")
                                .arg(name);
                return;
            }
            // The first value is kept for value(), and every value goes to the list: "--device a
            // --device b" gives the value "a" and the list [a, b].
            if (!out.values.contains(name)) {
                out.values[name] = value;
            }
            out.lists[name] << value;
        } else {
            out.error =
                QStringLiteral("unknown option for %1: %2%3")
                    .arg(out.command, a, suggestion(name, syntax.valueOptions + syntax.flags));
            return;
        }
    }
    // A command with actions checks its first operand against them and the rest against that
    // action's count, then returns before the plain operand checks. "records show" gives "records
    // show needs 1 operand(s)"; "records" alone passes, with no operand.
    if (!syntax.actions.isEmpty() && !out.operands.isEmpty()) {
        const auto action =
            std::find_if(syntax.actions.begin(), syntax.actions.end(),
                         [&](const auto& known) { return known.first == out.operands.front(); });
        if (action == syntax.actions.end()) {
            QStringList words;
            for (const auto& known : syntax.actions) {
                words << known.first;
            }
            out.error =
                QStringLiteral("%1 takes %2, not %3")
                    .arg(out.command, words.join(QStringLiteral(" or ")), out.operands.front());
        } else if (out.operands.size() - 1 != action->second) {
            out.error = action->second == 0
                            ? QStringLiteral("%1 %2 takes no operand: %3")
                                  .arg(out.command, action->first, out.operands.value(1))
                            : QStringLiteral("%1 %2 needs %3 operand(s)")
                                  .arg(out.command, action->first)
                                  .arg(action->second);
        }
        return;
    }
    // Choices are checked only when the count is right, so a wrong count gets the count message;
    // "completion zsh" gives "completion takes bash, not zsh".
    if (!syntax.operandChoices.isEmpty() && out.operands.size() == syntax.operands) {
        for (const QString& operand : std::as_const(out.operands)) {
            if (!syntax.operandChoices.contains(operand)) {
                out.error = QStringLiteral("%1 takes %2, not %3")
                                .arg(out.command,
                                     syntax.operandChoices.join(QStringLiteral(" or ")), operand);
                return;
            }
        }
    }
    // A missing operand is described as a file name; a surplus one on a command that takes none is
    // quoted in the message.
    if (out.operands.size() != syntax.operands) {
        out.error =
            syntax.operands == 0
                ? QStringLiteral("%1 takes no operand: %2").arg(out.command, out.operands.value(0))
                : QStringLiteral("%1 needs %2 file name")
                      .arg(out.command)
                      .arg(syntax.operands == 1 ? QStringLiteral("one")
                                                : QString::number(syntax.operands));
    }
}

} // namespace

// The checks run in this order: a bad leading option, --version (which beats help and the
// command), help, an unknown or missing command, help after the command, and then the command's
// own arguments.
CtlArguments parseCtlArguments(const QStringList& arguments, const QList<CommandSyntax>& commands) {
    CtlArguments out;
    const Leading leading = leadingOptions(arguments);
    if (!leading.error.isEmpty()) {
        out.error = leading.error;
        return out;
    }
    if (leading.version) {
        out.request = CtlArguments::Request::Version;
        return out;
    }
    // value() gives an empty string when no argument follows the leading options.
    out.command = arguments.value(leading.next);
    QStringList rest = arguments.mid(leading.next + 1);
    if (out.command == QLatin1String("help") || (leading.help && out.command.isEmpty())) {
        // "help", "help COMMAND": the usage of all commands or of one.
        out.request = CtlArguments::Request::Help;
        // "help status" asks about status; a bare --help asks about no command, so the general
        // usage is meant.
        out.command = out.command == QLatin1String("help") ? rest.value(0) : QString();
        if (rest.size() > 1) {
            out.error = QStringLiteral("help takes one command name: %1").arg(rest.join(' '));
        } else if (!out.command.isEmpty() && !findCommand(out.command, commands)) {
            out.error = unknownCommand(out.command, commands);
        }
        return out;
    }
    const CommandSyntax* syntax = findCommand(out.command, commands);
    if (!syntax) {
        out.error = out.command.isEmpty() ? QStringLiteral("no command given")
                                          : unknownCommand(out.command, commands);
        return out;
    }
    // Help options after "--" are operands, so a file named "--help" can be given after "--".
    const qsizetype end = rest.indexOf(kEndOfOptions);
    if (leading.help ||
        std::any_of(rest.begin(), end < 0 ? rest.end() : rest.begin() + end, isHelp)) {
        out.request = CtlArguments::Request::Help;
        return out;
    }
    // The leading options come first so they are checked against this command: "--port 3 ports" is
    // refused, since ports takes no port option.
    parseCommandArguments(leading.arguments + rest, *syntax, out);
    return out;
}

QString usageErrorText(const CtlArguments& arguments) {
    // An error that already carries a suggestion is returned as it is.
    if (arguments.error.contains(QLatin1String("(did you mean "))) {
        return arguments.error;
    }
    // Errors about a known command point to that command's help; the rest, help errors among them,
    // point to the list of commands.
    if (arguments.request == CtlArguments::Request::Run && !arguments.command.isEmpty() &&
        !arguments.error.startsWith(QLatin1String("unknown command"))) {
        return arguments.error +
               QStringLiteral(" (zuvoctl help %1 shows its usage)").arg(arguments.command);
    }
    return arguments.error + QStringLiteral(" (zuvoctl --help lists the commands)");
}

std::optional<QString> nearestName(const QString& given, const QStringList& names) {
    if (given.isEmpty()) {
        return std::nullopt;
    }
    QStringList starting;
    for (const QString& name : names) {
        // The name equal to the input is not counted among the names it starts.
        if (name.startsWith(given) && name != given) {
            starting << name;
        }
    }
    // A start that names one command alone: "sector" for sector-check.
    if (starting.size() == 1 && given.size() >= 2) {
        return starting.first();
    }
    std::optional<QString> nearest;
    // Only a distance below 3 is taken, and a later name replaces an earlier one only when it is
    // strictly closer, so ties go to the first in list order.
    qsizetype best = 3;
    for (const QString& name : names) {
        // "zro" against "zero" is 1, and twice that is less than 4, so zero is taken; "ab" against
        // "cd" is 2 and is never taken.
        const qsizetype distance = typingDistance(given, name);
        // A short word is close to every short word: half of it must be right.
        if (distance < best && distance * 2 < std::max(given.size(), name.size())) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

namespace {

QString portAndExitText() {
    return QStringLiteral(
        "PORT is --port COMn (or n) or --device PATH; without it the stored port is used.\n"
        "Exit status: 0 done, 1 the controller did not answer or refused (or the port is in "
        "use),\n"
        "2 usage error, 3 verification failed, sector check failed or diff found a "
        "difference.\n");
}

QString synopsisText(const CommandSyntax& command, const QString& start) {
    QString text = start;
    // The first synopsis line follows the start after one space; later lines are indented by the
    // start's length plus one, so they line up under it.
    for (qsizetype i = 0; i < command.synopsis.size(); ++i) {
        text += (i == 0 ? QStringLiteral(" ") : QString(start.size() + 1, QLatin1Char(' '))) +
                command.synopsis[i] + QLatin1Char('\n');
    }
    // A command without a synopsis still ends its line.
    if (command.synopsis.isEmpty()) {
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString usageText(const QList<CommandSyntax>& commands) {
    QString text;
    for (const CommandSyntax& command : commands) {
        text += synopsisText(
            command, (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                         QStringLiteral("zuvoctl ") + command.name);
    }
    return text +
           QStringLiteral(
               "Help: zuvoctl help COMMAND or zuvoctl COMMAND --help; zuvoctl --version.\n"
               "--port, --device and --json go before or after the command; --opt=VALUE or "
               "--opt VALUE;\n"
               "an option with a value is given once (commission: --device once per cylinder);\n"
               "-- ends the options; -o - writes to standard output.\n") +
           portAndExitText();
}

QString commandUsageText(const CommandSyntax& command) {
    QString text = synopsisText(command, QStringLiteral("usage: zuvoctl ") + command.name);
    if (!command.summary.isEmpty()) {
        text +=
            QLatin1Char('\n') + command.summary.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    return text + portAndExitText();
}

std::optional<int> parsePortName(const QString& text) {
    // Surrounding blanks are dropped and "COM" is matched in any case, so " com12 " gives 12.
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        digits = digits.mid(3);
    }
    // A leading zero is refused, so "COM0", "03" and "COM" alone give nothing.
    if (digits.isEmpty() || digits.startsWith(QLatin1Char('0'))) {
        return std::nullopt;
    }
    // Only digits pass, which keeps out a sign that toInt would accept.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    // toInt fails on numbers too long for an int; the range check keeps 1..255.
    if (!ok || number < 1 || number > kMaxPort) {
        return std::nullopt;
    }
    return number;
}

std::optional<int> parseSeconds(const QString& text) {
    bool ok = false;
    // Surrounding blanks are dropped; 0, negative numbers and anything above 86400 give nothing.
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok || seconds < 1 || seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace zuvo
