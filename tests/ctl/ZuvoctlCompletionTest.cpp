// The bash completion that zuvoctl prints (and the package installs), run in bash as the shell
// runs it: it offers what the parser takes.

#include "ZuvoctlFixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

using zuvo::test::CtlRun;
using zuvo::test::writeFile;
using zuvo::test::ZuvoctlTest;

namespace {

// Each test gets the script that zuvoctl itself prints, saved in the test's temporary folder. It
// then asks bash what that script would complete.
class ZuvoctlCompletionTest : public ZuvoctlTest {
protected:
    void SetUp() override {
        // Skips instead of failing where bash is absent, since every case runs the script in bash.
        if (QStandardPaths::findExecutable("bash").isEmpty()) {
            GTEST_SKIP() << "bash is not installed";
        }
        // The script comes from the binary under test, so the cases follow what `completion bash`
        // actually prints. A non-zero exit stops the test before any case runs.
        const CtlRun run = zuvoctl({"completion", "bash"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        script = writeFile(folder, "zuvoctl.bash", run.out.toUtf8());
    }

    // What the completion offers for the command line `words`, the last one being completed.
    QStringList offered(const QStringList& words) const {
        QProcess bash;
        // Runs in the test folder so that file-name completion sees the files a test writes there,
        // such as line2.ZDF.
        bash.setWorkingDirectory(folder.path());
        // bash -c gets "bash" as $0, the script as $1 and the words after it. The snippet sources
        // the script, drops $1, loads COMP_WORDS and points COMP_CWORD at the last word, as bash
        // does on Tab. It then calls _zuvoctl and prints COMPREPLY one per line. For
        // {"zuvoctl","st"}, $# is 2 after the shift, so COMP_CWORD is 1.
        bash.start("bash", QStringList{"-c",
                                       ". \"$1\"; shift; COMP_WORDS=(\"$@\"); "
                                       "COMP_CWORD=$(($# - 1)); _zuvoctl; "
                                       "printf '%s\\n' \"${COMPREPLY[@]}\"",
                                       "bash", script} +
                               words);
        EXPECT_TRUE(bash.waitForFinished(10000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        QStringList out = QString::fromUtf8(bash.readAllStandardOutput()).split('\n');
        // Printing an empty COMPREPLY gives an empty line, and the final newline leaves an empty
        // last piece. Dropping the empties makes "nothing offered" an empty list.
        out.removeAll(QString());
        // Sorting keeps the comparison independent of the order in which the script produces
        // candidates.
        out.sort();
        return out;
    }

    QString script;
};

TEST_F(ZuvoctlCompletionTest, OffersWhatTheParserTakes) {
    // Two empty files that share a prefix, for the cases that complete file names after write and
    // read -o.
    writeFile(folder, "line2.ZDF", "");
    writeFile(folder, "line3.ZDF", "");
    const struct {
        QStringList words;
        QStringList offered;
    } cases[] = {
        {{"zuvoctl", "st"}, {"status"}},
        {{"zuvoctl", "se"}, {"sector-check"}},
        {{"zuvoctl", "re"}, {"read", "record", "records", "report", "restore"}},
        {{"zuvoctl", "records", ""}, {"show", "sync"}},
        {{"zuvoctl", "--port", "3", "st"}, {"status"}},
        {{"zuvoctl", "--"}, {"--device", "--help", "--json", "--port", "--version"}},
        {{"zuvoctl", "status", "--"},
         {"--csv", "--device", "--help", "--json", "--port", "--watch"}},
        {{"zuvoctl", "--json", "status", "--w"}, {"--watch"}},
        {{"zuvoctl", "write", "--n"}, {"--no-verify"}},
        {{"zuvoctl", "write", "li"}, {"line2.ZDF", "line3.ZDF"}},
        {{"zuvoctl", "read", "-o", "line3"}, {"line3.ZDF"}},
        {{"zuvoctl", "zero", "--direction", "c"}, {"ccw", "cw"}},
        {{"zuvoctl", "status", "--port", "COM1"}, {"COM1"}},
        {{"zuvoctl", "record", "--seconds", ""}, {}},
        {{"zuvoctl", "help", "sec"}, {"sector-check"}},
        {{"zuvoctl", "completion", ""}, {"bash"}},
        {{"zuvoctl", "ports", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        EXPECT_EQ(offered(c.words), c.offered);
    }
}

// Every command that --help names is offered, and every option its usage names.
TEST_F(ZuvoctlCompletionTest, OffersEveryCommandAndOptionTheHelpNames) {
    // With an empty word after zuvoctl, the script offers every command name.
    const QStringList commands = offered({"zuvoctl", ""});
    EXPECT_TRUE(commands.contains("help"));
    const QString help = zuvoctl({"--help"}).out;
    // Matches the help lines that name a command, with or without a leading "usage:". Capture 1 is
    // the command name, and the rest of the line is ignored.
    const QRegularExpression entry("^(?:usage:)? +zuvoctl (\\S+)(.*)$",
                                   QRegularExpression::MultilineOption);
    int named = 0;
    // named counts one per matched help line, so it becomes the number of command entries.
    for (auto match = entry.globalMatch(help); match.hasNext(); ++named) {
        const QRegularExpressionMatch m = match.next();
        const QString name = m.captured(1);
        EXPECT_TRUE(commands.contains(name)) << name.toStdString();
        const QStringList options = offered({"zuvoctl", name, "-"});
        // An option is one or two dashes followed by lowercase letters and dashes, not preceded by
        // a word character or a dash. That way "sector-check" yields no "-check".
        const QRegularExpression option("(?<![\\w-])(--?[a-z][a-z-]*)");
        // Only the first two lines of the command's own help are searched, the part where its
        // usage stands.
        const QString usage = zuvoctl({name, "--help"}).out.section('\n', 0, 1);
        for (auto o = option.globalMatch(usage); o.hasNext();) {
            const QString used = o.next().captured(1);
            EXPECT_TRUE(options.contains(used)) << name.toStdString() << " " << used.toStdString();
        }
    }
    // The test expects each command except help to appear exactly once in --help, so the offered
    // list is one longer than the count of entries.
    EXPECT_EQ(named, commands.size() - 1); // all but help
}

} // namespace
