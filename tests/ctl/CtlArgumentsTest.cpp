// zuvoctl's command line on its own: an option that takes a value never takes an empty or blank
// one, whichever way it is written, so an empty variable in a script never falls back to the
// stored port or a default file.

#include "ctl/CtlArguments.h"

#include <gtest/gtest.h>

using namespace zuvo;

namespace {

const QList<CommandSyntax> kCommands = {
    {QStringLiteral("write"), PortOptions, {QStringLiteral("--no-verify")}, 1},
    {QStringLiteral("record"), PortOptions + QStringList{"--seconds", "-o"}, {}, 0},
    {QStringLiteral("report"),
     PortOptions + QStringList{"-o", "--site", "--record-seconds"},
     {},
     0},
};

TEST(CtlArgumentsTest, EmptyOrBlankValuesAreRefusedNamingTheOption) {
    const struct {
        QStringList arguments;
        const char* option;
    } cases[] = {
        {{"write", "good.ZDF", "--device", ""}, "--device"},
        {{"write", "good.ZDF", "--device="}, "--device"},
        {{"write", "good.ZDF", "--port", ""}, "--port"},
        {{"write", "good.ZDF", "--port="}, "--port"},
        {{"write", "good.ZDF", "--port", "  "}, "--port"},
        {{"write", "good.ZDF", "--port=\t"}, "--port"},
        {{"write", "--port", "", "good.ZDF"}, "--port"},
        {{"record", "--seconds", "5", "-o", ""}, "-o"},
        {{"record", "--seconds", "", "-o", "WEG.txt"}, "--seconds"},
        {{"report", "-o", "r.pdf", "--site", ""}, "--site"},
        {{"report", "-o", " \n", "--site", "Line 2"}, "-o"},
        {{"report", "-o", "r.pdf", "--record-seconds="}, "--record-seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        const CtlArguments parsed = parseCtlArguments(c.arguments, kCommands);
        EXPECT_EQ(parsed.error,
                  QStringLiteral("option %1 has an empty value: give one or leave the option out")
                      .arg(QLatin1String(c.option)));
    }
}

TEST(CtlArgumentsTest, ValuesWithTextAreKeptAsGiven) {
    const CtlArguments parsed = parseCtlArguments(
        {"report", "-o", "r.pdf", "--site= Line 2 ", "--port", "COM3"}, kCommands);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.value("-o"), "r.pdf");
    EXPECT_EQ(parsed.value("--site"), " Line 2 ");
    EXPECT_EQ(parsed.value("--port"), "COM3");
    // Not given at all is still allowed: the stored port, the default file.
    EXPECT_TRUE(parseCtlArguments({"write", "good.ZDF"}, kCommands).error.isEmpty());
}

} // namespace

namespace {

TEST(CtlArgumentsTest, TheNearestNameIsAStartOrAFewTypingMistakesAway) {
    const QStringList names = {"ports", "status", "read", "record", "report", "sector-check"};
    const struct {
        const char* given;
        std::optional<QString> nearest;
    } cases[] = {
        {"stauts", "status"}, // two letters swapped
        {"statu", "status"},  // the start of one name alone
        {"sttus", "status"},  // a letter left out
        {"reed", "read"},     // a letter changed
        {"rep", "report"},    // the start of one name alone
        {"re", std::nullopt}, // the start of several
        {"sector", "sector-check"},
        {"xyz", std::nullopt}, // close to nothing
        {"rd", std::nullopt},  // a short word is not close to every short word
        {"frobnicate", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearestName(QLatin1String(c.given), names), c.nearest) << c.given;
    }
}

TEST(CtlArgumentsTest, GlobalOptionsBeforeTheCommandCountAsGivenAfterIt) {
    const CtlArguments parsed =
        parseCtlArguments({"--port", "COM3", "--json", "status", "--watch"},
                          {{QStringLiteral("status"), PortOptions, {"--json", "--watch"}, 0}});
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.command, "status");
    EXPECT_EQ(parsed.value("--port"), "COM3");
    EXPECT_TRUE(parsed.has("--json") && parsed.has("--watch"));
}

TEST(CtlArgumentsTest, HelpAndVersionAreRequestsNotRuns) {
    const struct {
        QStringList arguments;
        CtlArguments::Request request;
        const char* command;
    } cases[] = {
        {{"--version"}, CtlArguments::Request::Version, ""},
        {{"--help"}, CtlArguments::Request::Help, ""},
        {{"help"}, CtlArguments::Request::Help, ""},
        {{"help", "write"}, CtlArguments::Request::Help, "write"},
        {{"write", "--help"}, CtlArguments::Request::Help, "write"},
        {{"-h", "write"}, CtlArguments::Request::Help, "write"},
        // After "--" it is a file name.
        {{"write", "--", "--help"}, CtlArguments::Request::Run, "write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CtlArguments parsed = parseCtlArguments(c.arguments, kCommands);
        EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        EXPECT_EQ(parsed.request, c.request);
        EXPECT_EQ(parsed.command, QLatin1String(c.command));
    }
    EXPECT_EQ(parseCtlArguments({"write", "--", "--help"}, kCommands).operands,
              QStringList{"--help"});
}

} // namespace

namespace {

// Only an option the command declares repeatable may be given twice; its values keep their order,
// before the command and after it.
TEST(CtlArgumentsTest, AnOptionIsRepeatedOnlyWhereTheCommandDeclaresIt) {
    const QList<CommandSyntax> commands = {
        {QStringLiteral("write"), PortOptions, {}, 1},
        {QStringLiteral("commission"), PortOptions, {}, 1, {}, {}, {}, {}, {"--device"}},
    };
    const CtlArguments station = parseCtlArguments(
        {"--device", "/dev/a", "commission", "x.ZDF", "--device=/dev/b", "--device", "/dev/c"},
        commands);
    EXPECT_TRUE(station.error.isEmpty()) << station.error.toStdString();
    EXPECT_EQ(station.valueList("--device"), (QStringList{"/dev/a", "/dev/b", "/dev/c"}));
    EXPECT_EQ(station.value("--device"), "/dev/a");
    const CtlArguments ports =
        parseCtlArguments({"commission", "x.ZDF", "--port", "1", "--port", "2"}, commands);
    EXPECT_TRUE(ports.error.startsWith("option --port is given twice"))
        << ports.error.toStdString();
    const CtlArguments write =
        parseCtlArguments({"write", "x.ZDF", "--device", "/dev/a", "--device", "/dev/b"}, commands);
    EXPECT_TRUE(write.error.startsWith("option --device is given twice"))
        << write.error.toStdString();
}

} // namespace
