#pragma once
// The command line of zuvoctl: a subcommand, its options and its operands, checked against what
// the subcommand takes. Pure, so that every refusal is one line a script can read.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zuvo {

// Exit status of every subcommand.
enum ExitCode : int {
    ExitDone = 0,
    ExitNoAnswer = 1, // the controller did not answer or refused, or the port cannot be used
    ExitUsage = 2,
    ExitCheckFailed = 3, // verification or sector check failed, or diff found a difference
};

// Options every subcommand that talks to the controller takes.
inline const QStringList PortOptions = {QStringLiteral("--port"), QStringLiteral("--device")};
// Options that may stand before the command as well as after it, when the command takes them.
inline const QStringList GlobalValueOptions = PortOptions;
inline const QStringList GlobalFlags = {QStringLiteral("--json")};

// What a subcommand accepts: options with a value ("--port"), flags ("--json") and how many
// operands, and how the usage text shows them.
struct CommandSyntax {
    QString name;
    QStringList valueOptions;
    QStringList flags;
    int operands = 0;
    // The usage line after "zuvoctl <name>"; further lines continue under the first one's start.
    QStringList synopsis = {};
    // What the command does, for its own help; lines of at most 100 characters.
    QStringList summary = {};
    // The words an operand may be; empty when it is a file name.
    QStringList operandChoices = {};
    // A command with actions ("records show RUN", "records sync") takes no operand, or an
    // action's word first and then that action's number of operands (`operands` is 0 then).
    QList<std::pair<QString, int>> actions = {};
    // Value options that may be given more than once (several ports for one command); every
    // other value option is refused when given twice.
    QStringList repeatable = {};
};

struct CtlArguments {
    enum class Request {
        Run,
        Help,    // --help, -h or help [COMMAND]: `command` is the one asked about, or empty
        Version, // --version
    };
    Request request = Request::Run;
    QString command;
    QMap<QString, QString> values;    // "--port" -> "COM3" (the first of a repeated one)
    QMap<QString, QStringList> lists; // every value of each value option, in the given order
    QStringList flags;                // "--json"
    QStringList operands;
    QString error; // why the command line is refused; empty when it is good

    bool has(const QString& flag) const { return flags.contains(flag); }
    QString value(const QString& option) const { return values.value(option); }
    QStringList valueList(const QString& option) const { return lists.value(option); }
};

// Splits `arguments` (without the program name) for the command they name. The global options
// may stand before the command; "--opt=value" and "--opt value" both work; after "--" everything
// is an operand. --help or -h anywhere before "--" asks for the command's help instead. An unknown
// command or option (with the nearest known name when one is close), a missing, empty or blank
// value, a value option given twice (unless the command repeats it), a value on a flag or a wrong
// number of operands fills `error`.
CtlArguments parseCtlArguments(const QStringList& arguments, const QList<CommandSyntax>& commands);

// The line a refused command line ends with: the parser's error and where to look next.
QString usageErrorText(const CtlArguments& arguments);

// The known name closest to `given`: the one it is the start of, or one at most two typing
// mistakes away; nothing when none is close.
std::optional<QString> nearestName(const QString& given, const QStringList& names);

// "usage: zuvoctl ..." with one entry for each of `commands` in their order, then the global
// options, what PORT and the exit statuses mean.
QString usageText(const QList<CommandSyntax>& commands);

// The usage of one command, what it does, what PORT and the exit statuses mean.
QString commandUsageText(const CommandSyntax& command);

// "COM3", "com3" or "3": 3; nothing for anything else or a number outside 1..255.
std::optional<int> parsePortName(const QString& text);

// A whole number of seconds above 0 and at most a day.
std::optional<int> parseSeconds(const QString& text);

} // namespace zuvo
