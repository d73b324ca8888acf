/*
 * Holds zuvoctl's command table, in which each entry joins a CommandSyntax, written positionally
 * in that struct's field order, to the function that runs the command. The table is built once, on
 * first use. Its order is the order of the usage text and of the names searched for suggestions,
 * where ties go to the earlier entry. ctlCommandSyntax copies the syntax parts out for the parser,
 * the help and the completion script, and ctlCommand finds an entry by name for dispatch.
 */
#include "ctl/CtlCommands.h"

#include <algorithm>

namespace zuvo {

// Returns a reference to a function-local static that is initialized on the first call, so every
// caller sees the same list.
const QList<CtlCommand>& ctlCommands() {
    // The immediately called lambda keeps the shared strings below local to the building of the
    // table.
    static const QList<CtlCommand> commands = [] {
        // --json is a flag only for the entries that list it; leadingOptions also accepts it
        // before any command, so "zuvoctl --json read" is refused as an unknown option for read.
        const QString json = QStringLiteral("--json");
        const QString csv = QStringLiteral("--csv");
        // -o is a value option here; "read", "record" and "report" take its file, where "-" means
        // standard output, as their summaries say.
        const QString output = QStringLiteral("-o");
        // [PORT] appears only in the synopsis; the options it stands for come from PortOptions in
        // each entry's value options.
        const QString port = QStringLiteral("[PORT]");
        // Where the run of a write is recorded.
        const QString db = QStringLiteral("--db");
        // Each entry's fields, in order, are: name, value options, flags, operand count, synopsis
        // lines, summary lines, and then, where given, operand choices, actions and repeatable
        // options. "ports" takes no PortOptions, so "--port 3 ports" is refused. "records" has 0
        // operands and the actions show (one operand) and sync (none). "commission" makes --device
        // repeatable, so several devices may be given, while --port stays single and carries its
        // list as N[,N...]. "completion" takes one operand, which must be "bash".
        return QList<CtlCommand>{
            {{QStringLiteral("ports"),
              {},
              {json},
              0,
              {QStringLiteral("[--json]")},
              {QStringLiteral("The port numbers COM1..COM8 (and every higher mapped one) with "
                              "their device, adapter and by-id link.")}},
             runPorts},
            {{QStringLiteral("status"),
              PortOptions,
              {json, csv, QStringLiteral("--watch")},
              0,
              {QStringLiteral("[--watch] [--json | --csv] ") + port},
              {QStringLiteral("One status reply as the window shows it. --watch follows the "
                              "replies until Ctrl-C;"),
               QStringLiteral("--json prints a JSON object (one a line with --watch, each with "
                              "its time);"),
               QStringLiteral("--csv prints the samples' CSV (a row a reply).")}},
             runStatus},
            {{QStringLiteral("read"),
              PortOptions + QStringList{output},
              {},
              0,
              {QStringLiteral("-o FILE.ZDF ") + port},
              {QStringLiteral("The controller's block as a parameter file with its [BLOCK] "
                              "section; -o - writes it"),
               QStringLiteral("to standard output.")}},
             runRead},
            {{QStringLiteral("write"),
              PortOptions + QStringList{db},
              {QStringLiteral("--no-verify")},
              1,
              {QStringLiteral("FILE.ZDF [--no-verify] [--db URL] ") + port},
              {QStringLiteral("Sends a parameter file, the controller's block saved to the "
                              "backup folder first, and"),
               QStringLiteral("reads it back (not with --no-verify): status 3 when a word "
                              "differs.")}},
             runWrite},
            {{QStringLiteral("restore"),
              PortOptions + QStringList{db},
              {},
              1,
              {QStringLiteral("BACKUP.ZDF [--db URL] ") + port},
              {QStringLiteral("Sends a backup's [BLOCK] words as saved, after saving the block "
                              "it replaces.")}},
             runRestore},
            {{QStringLiteral("diff"),
              PortOptions,
              {json},
              1,
              {QStringLiteral("FILE.ZDF [--json] ") + port},
              {QStringLiteral("The controller's parameters beside the file's: status 3 when "
                              "one differs.")}},
             runDiff},
            {{QStringLiteral("zero"),
              PortOptions + QStringList{QStringLiteral("--direction"), db},
              {},
              0,
              {QStringLiteral("[--direction cw|ccw] [--db URL] ") + port},
              {QStringLiteral("Sets the zero position at the sensor angle the controller "
                              "reports now.")}},
             runZero},
            {{QStringLiteral("test-data"),
              PortOptions,
              {json},
              0,
              {QStringLiteral("[--json] ") + port},
              {QStringLiteral("Reads (and so resets) the controller's test data.")}},
             runTestData},
            {{QStringLiteral("sector-check"),
              PortOptions,
              {json},
              0,
              {QStringLiteral("[--json] ") + port},
              {QStringLiteral("The reed-switch sector table and its verdict: status 3 when the "
                              "check fails.")}},
             runSectorCheck},
            {{QStringLiteral("record"),
              PortOptions + QStringList{QStringLiteral("--seconds"), output},
              {csv, json},
              0,
              {QStringLiteral("--seconds N [--csv | --json] [-o FILE] ") + port},
              {QStringLiteral("Records the position for N seconds into WEGhhmmss.txt or the "
                              "file of -o"),
               QStringLiteral("(-o - writes it to standard output); --csv or --json record "
                              "every value of the"),
               QStringLiteral("status replies as samples, to the file of -o or standard "
                              "output.")}},
             runRecord},
            {{QStringLiteral("flash"),
              PortOptions + QStringList{db},
              {QStringLiteral("--yes"), QStringLiteral("--no-backup")},
              1,
              {QStringLiteral("IMAGE [--yes] [--no-backup] [--db URL] ") + port},
              {QStringLiteral("Updates the firmware after \"yes\" on standard input (not with "
                              "--yes), the block"),
               QStringLiteral("saved first (not with --no-backup).")}},
             runFlash},
            {{QStringLiteral("report"),
              PortOptions + QStringList{output, QStringLiteral("--site"),
                                        QStringLiteral("--serial"), QStringLiteral("--technician"),
                                        QStringLiteral("--record-seconds")},
              {},
              0,
              {QStringLiteral("-o FILE.pdf [--site TEXT] [--serial TEXT] [--technician TEXT]"),
               QStringLiteral("[--record-seconds N] ") + port},
              {QStringLiteral("Writes the commissioning report as PDF (-o - to standard output), "
                              "with the travel"),
               QStringLiteral("recorded for N seconds first when --record-seconds is given.")}},
             runReport},
            {{QStringLiteral("records"),
              {QStringLiteral("--serial"), QStringLiteral("--since"), QStringLiteral("--until"),
               db},
              {json, QStringLiteral("--csv")},
              0,
              {QStringLiteral("[--serial S] [--since DATE] [--until DATE] [--json|--csv] [--db "
                              "URL]"),
               QStringLiteral("show RUN [--json] [--db URL]"), QStringLiteral("sync [--db URL]")},
              {QStringLiteral("The runs on record (every write to a controller), one in full "
                              "with its block before and"),
               QStringLiteral("after, or sends the runs kept locally to the server named by "
                              "--db or [Records].")},
              {},
              {{QStringLiteral("show"), 1}, {QStringLiteral("sync"), 0}}},
             runRecords},
            {{QStringLiteral("commission"),
              PortOptions + QStringList{QStringLiteral("--serial"), QStringLiteral("--serials"),
                                        QStringLiteral("--operator"), QStringLiteral("--site"),
                                        QStringLiteral("--order"), QStringLiteral("--zero"),
                                        QStringLiteral("--record-seconds"),
                                        QStringLiteral("--report-dir"), db},
              {json},
              1,
              {QStringLiteral("FILE.ZDF --serial S[,S...]|--serials LIST [--operator TEXT]"),
               QStringLiteral("[--site TEXT] [--order TEXT] [--zero cw|ccw] [--record-seconds N]"),
               QStringLiteral("[--report-dir DIR] [--db URL] [--json] [--port N[,N...] | "
                              "--device PATH...]")},
              {QStringLiteral("The line's sequence, recorded: backup, write and read-back, zero "
                              "(--zero), sector check,"),
               QStringLiteral("test data, recording (--record-seconds) and the report in DIR. "
                              "Several ports run at once,"),
               QStringLiteral("one serial number each; the status is the highest of the "
                              "ports'.")},
              {},
              {},
              {QStringLiteral("--device")}},
             runCommission},
            {{QStringLiteral("completion"),
              {},
              {},
              1,
              {QStringLiteral("bash")},
              {QStringLiteral("Prints the bash completion script: source <(zuvoctl completion "
                              "bash)")},
              {QStringLiteral("bash")}},
             runCompletion},
        };
    }();
    return commands;
}

// Copies every entry's syntax in table order into a fresh list on each call, so a caller may keep
// or change it without touching the table.
QList<CommandSyntax> ctlCommandSyntax() {
    QList<CommandSyntax> syntax;
    for (const CtlCommand& command : ctlCommands()) {
        syntax << command.syntax;
    }
    return syntax;
}

// A linear search by name that returns null for an unknown name, and otherwise a pointer into the
// static table that stays valid for the rest of the program.
const CtlCommand* ctlCommand(const QString& name) {
    const QList<CtlCommand>& commands = ctlCommands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const CtlCommand& c) { return c.syntax.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

} // namespace zuvo
