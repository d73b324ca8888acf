// zuvoctl's command line as other git-style tools have it: version and help, options before or
// after the command, with = or apart, --, -o -, the nearest name for a mistyped one, and what it
// refuses: each refusal is status 2 and one line, and nothing reaches the controller.

#include "ZuvoctlFixture.h"
#include "common/ExampleParameterFile.h"
#include "params/BackupFile.h"
#include "params/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

using namespace zuvo;
using zuvo::test::CtlRun;
using zuvo::test::writeFile;
using zuvo::test::ZuvoctlTest;

namespace {

// In every case the output goes to stdout with status 0 and an empty stderr, and the simulator
// must see no byte at all.
TEST_F(ZuvoctlTest, VersionAndHelpPrintAndSendNothing) {
    // The trailing newline pins the usage line down exactly, so an added or dropped option fails
    // the cases that use it.
    const QString statusUsage = "usage: zuvoctl status [--watch] [--json | --csv] [PORT]\n";
    const struct {
        QStringList arguments;
        QString starts;
    } cases[] = {
        {{"--version"}, "zuvoctl " ZUVO_VERSION "\n"},
        {{"status", "--help"}, statusUsage},
        {{"status", "-h"}, statusUsage},
        {{"help", "status"}, statusUsage},
        {{"--help", "status"}, statusUsage},
        // Help wins over what else is wrong on the line.
        {{"status", "--port", "COM0", "--no-such", "--help"}, statusUsage},
        {{"--json", "status", "--help"}, statusUsage},
        {{"help", "report"}, "usage: zuvoctl report -o FILE.pdf [--site TEXT]"},
        {{"help"}, "usage: zuvoctl ports [--json]\n"},
        {{"--help"}, "usage: zuvoctl ports [--json]\n"},
        {{"-h"}, "usage: zuvoctl ports [--json]\n"},
    };
    // Every case must start stdout with its expected text; anything after that text is not
    // compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CtlRun run = zuvoctl(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.starts)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // The --version output carries no exit status table; every help output must carry it.
        if (c.arguments.first() != "--version") {
            // Every exit status, diff's difference among them.
            EXPECT_TRUE(run.out.contains("Exit status: 0 done, 1 ")) << run.out.toStdString();
            EXPECT_TRUE(run.out.contains("3 verification failed, sector check failed or diff "
                                         "found a difference."))
                << run.out.toStdString();
        }
    }
    // Checked once, after all cases: none of them sent anything to the controller.
    EXPECT_EQ(sim.bytesReceived(), 0U);
}

// Each refusal: status 2, the one line that says what is wrong, nothing on the line.
TEST_F(ZuvoctlTest, CommandLineMistakesAreOneLineUsageErrorsAndSendNothing) {
    // A valid parameter file, so that each write case is refused for its command line and not for
    // its file.
    const QString good = writeFile(folder, "good.ZDF", zuvo::test::kExampleParameterFile);
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{"stauts"}, "unknown command: stauts (did you mean status?)\n"},
        {{"sector"}, "unknown command: sector (did you mean sector-check?)\n"},
        {{"wirte", good}, "unknown command: wirte (did you mean write?)\n"},
        {{"help", "dif"}, "unknown command: dif (did you mean diff?)\n"},
        {{"status", "--jsn"}, "unknown option for status: --jsn (did you mean --json?)\n"},
        {{"--prot", "1", "status"}, "unknown option: --prot (did you mean --port?)\n"},
        {{"frobnicate"}, "unknown command: frobnicate (zuvoctl --help lists the commands)\n"},
        // Two ports in one line: which cylinder was meant is not guessed.
        {{"write", good, "--port", "1", "--port", "1"}, "option --port is given twice"},
        {{"--port=1", "write", good, "--port=2"}, "option --port is given twice"},
        {{"read", "-o", "a.ZDF", "-o", "b.ZDF"}, "option -o is given twice"},
        {{"status", "--json=yes"}, "option --json takes no value: --json=yes"},
        // A forgotten value is not a file named "--port".
        {{"read", "-o", "--port", "1"}, "option -o needs a value, not the option --port"},
        {{"write", "-line2.ZDF"}, "unknown option for write: -line2.ZDF"},
        {{"--port", "1", "ports"}, "unknown option for ports: --port"},
        {{"--json", "write", good}, "unknown option for write: --json"},
        {{"completion", "zsh"}, "completion takes bash, not zsh"},
        {{"help", "status", "diff"}, "help takes one command name"},
        {{"status", "--port", "COM 1"}, "bad port: COM 1"},
        {{"zero", "--direction=c=w"}, "bad direction: c=w"},
    };
    // Every case must produce status 2, a stderr that starts with "zuvoctl: " and the expected
    // text, exactly one newline, and an empty stdout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CtlRun run = zuvoctl(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        // startsWith lets a message carry more after the expected text, as in the "given twice"
        // cases.
        EXPECT_TRUE(run.err.startsWith("zuvoctl: " + c.says)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(sim.bytesReceived(), 0U);
    // XDG_DATA_HOME points into the test folder, so a missing backups folder shows that no refused
    // write got as far as taking a backup.
    EXPECT_FALSE(QDir(folder.filePath("data/ZUVO/backups")).exists());
}

// Each line must reach the simulator, which environment() maps to port 1. It does not matter
// whether the port is given as --port 1, as COM1, or as the device path via --device.
TEST_F(ZuvoctlTest, OptionsStandBeforeOrAfterTheCommandWithEqualsOrApart) {
    for (const QStringList& arguments : {
             QStringList{"--json", "--port", "1", "status"},
             QStringList{"--port=COM1", "status", "--json"},
             QStringList{"--json", "status", "--device", simPath()},
             QStringList{"status", "--device=" + simPath(), "--json"},
             QStringList{"--json", "status", "--json"}, // a flag twice counts once
         }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CtlRun run = zuvoctl(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The JSON reports port 1 even when the port was named by its device path.
        EXPECT_EQ(run.json()["port"].toInt(), 1);
    }
}

// A value keeps its blanks and = signs; after "--" a name that starts with a dash is a file.
TEST_F(ZuvoctlTest, ValuesWithBlanksAndEqualsAndFileNamesWithADash) {
    // A name with blanks and an equals sign. After "-o=", only the first = separates the option
    // from its value, so the whole name stays the value.
    const QString odd = folder.filePath("line 2 = north.ZDF");
    const CtlRun read = zuvoctl({"read", "-o=" + odd});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    // The file read back must hold a block section; the result of readBlockSection tests true when
    // it found one.
    EXPECT_TRUE(readBlockSection(IniFile(odd))) << "a block section in " << odd.toStdString();

    // A file whose name starts with a dash. Without "--", write refuses such a name as an unknown
    // option, as the refusals test shows.
    writeFile(folder, "-line2.ZDF", zuvo::test::kExampleParameterFile);
    const CtlRun write = zuvoctl({"write", "--no-verify", "--", "-line2.ZDF"});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_TRUE(write.out.startsWith("-line2.ZDF: 36 words sent")) << write.out.toStdString();
    EXPECT_EQ(sim.parameterWord(1), 500); // the file's stroke
}

// "-o -": the file alone on stdout, the message on stderr.
TEST_F(ZuvoctlTest, DashAsOutputWritesTheFileToStandardOutput) {
    // "-" names standard output, so the parameter file comes out on stdout while the summary goes
    // to stderr.
    const CtlRun read = zuvoctl({"read", "-o", "-"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.startsWith("36 words read from COM1 into standard output"))
        << read.err.toStdString();
    // Stdout is saved to a file and parsed like any parameter file, to show that it holds nothing
    // but the file.
    const QString path = writeFile(folder, "piped.ZDF", read.out.toUtf8());
    const BlockSectionRead block = readBlockSection(IniFile(path));
    ASSERT_TRUE(block) << read.out.toStdString();
    EXPECT_EQ(block.backup->words[1], sim.parameterWord(1));
    // No file literally named "-" may appear in the working directory.
    EXPECT_FALSE(QFile::exists(folder.filePath("-")));

    const CtlRun record = zuvoctl({"record", "--seconds", "1", "-o", "-"});
    ASSERT_EQ(record.exitCode, 0) << record.err.toStdString();
    EXPECT_TRUE(record.err.contains("written to standard output")) << record.err.toStdString();
    // Record lines end in CRLF. One second of recording must yield more than five of them.
    const QStringList lines = record.out.split("\r\n", Qt::SkipEmptyParts);
    EXPECT_GT(lines.size(), 5) << record.out.toStdString();
    // With the output on stdout, no WEG*.txt record file may be left in the working directory.
    EXPECT_TRUE(QDir(folder.path()).entryList({"WEG*.txt"}).isEmpty());

    // A full disk behind the redirection is no success.
    QProcess full;
    full.setProcessEnvironment(environment());
    // Writes to /dev/full fail with "no space left on device", so the failed write to stdout must
    // end in status 2 and this exact message.
    full.setStandardOutputFile("/dev/full");
    // Started by hand because zuvoctl() would capture stdout into a pipe.
    full.start(QStringLiteral(ZUVOCTL), {"read", "-o", "-"});
    ASSERT_TRUE(full.waitForFinished(10000));
    EXPECT_EQ(full.exitCode(), 2);
    EXPECT_EQ(full.readAllStandardError(),
              "zuvoctl: cannot write the parameter file to standard output\n");

    const CtlRun report = zuvoctl({"report", "-o", "-"});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    // A PDF begins with "%PDF-", so the report itself must be the first thing on stdout.
    EXPECT_TRUE(report.out.startsWith("%PDF-")) << report.out.left(20).toStdString();
    EXPECT_TRUE(report.err.contains("written to standard output")) << report.err.toStdString();
}

// A log of the watch reads on its own: every block says when its reply came.
TEST_F(ZuvoctlTest, EachBlockOfATextWatchCarriesItsTime) {
    // Watch runs until it is interrupted, so the process is driven by hand instead of through
    // zuvoctl(), which waits for it to end.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZUVOCTL), {"status", "--watch"});
    QByteArray out;
    // Reads until three status blocks have arrived, or until five seconds pass with no output.
    while (out.count("Firmware version") < 3 && process.waitForReadyRead(5000)) {
        out += process.readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(5000));
    // Blocks are separated by a blank line.
    const QStringList blocks = QString::fromUtf8(out).split("\n\n", Qt::SkipEmptyParts);
    ASSERT_GE(blocks.size(), 3) << out.toStdString();
    QDateTime previous;
    for (const QString& block : blocks.mid(0, 3)) {
        // Each block must begin with a line "Time", blanks, and an ISO date-time with
        // milliseconds.
        const QRegularExpressionMatch time = QRegularExpression("^Time +(\\S+)\n").match(block);
        ASSERT_TRUE(time.hasMatch()) << block.toStdString();
        const QDateTime at = QDateTime::fromString(time.captured(1), Qt::ISODateWithMs);
        ASSERT_TRUE(at.isValid()) << block.toStdString();
        // The times must rise strictly from block to block; the first block has no previous time
        // to compare with.
        EXPECT_TRUE(!previous.isValid() || previous < at);
        previous = at;
    }
}

// Not a terminal: no escape sequences, whatever the command prints.
TEST_F(ZuvoctlTest, PipesGetNoTerminalEscapes) {
    // Three 128-byte pages of 0x5A, used as the image for flash.
    const QString image = writeFile(folder, "image.BIN", QByteArray(3 * 128, '\x5A'));
    for (const QStringList& arguments :
         {QStringList{"status"}, QStringList{"sector-check"}, QStringList{"flash", image, "--yes"},
          QStringList{"stauts"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CtlRun run = zuvoctl(arguments);
        // Neither ESC nor CR may appear, so there are no colours, cursor moves or progress lines
        // rewritten in place.
        EXPECT_FALSE(run.out.contains('\x1b') || run.out.contains('\r')) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains('\x1b') || run.err.contains('\r')) << run.err.toStdString();
    }
}

} // namespace
