// The comparison of two parameter sets: one row per parameter in the user's units, exactly the
// rows whose values differ marked, the same rows as text and as JSON, and the file side taken
// from a backup's raw words or from a parameter file's keys.

#include "params/ParameterComparison.h"

#include "common/ScratchFile.h"
#include "params/BackupFile.h"
#include "params/FileNumber.h"
#include "params/ParameterBlock.h"
#include "params/ZdfContent.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zuvo;

namespace {

// Keeps the labels of the rows marked as differing, in row order, so each expected list below must
// name its rows in the order compareParameters returns them.
QStringList differingLabels(const std::vector<ComparisonRow>& rows) {
    QStringList labels;
    for (const ComparisonRow& row : rows) {
        if (row.differs) {
            labels << row.label;
        }
    }
    return labels;
}

// A block as a controller reports it: 36 words.
std::vector<std::uint16_t> controllerWords() {
    // Every word starts at 0, so anything not set here (direction, function flags, analog minimum)
    // takes its zero meaning in the rows.
    std::vector<std::uint16_t> words(36, 0);
    words[Word::Stroke] = 1500;
    // The gear word is ten times the turns: 1200 shows as 120 turns.
    words[Word::GearTurns] = 1200;
    words[Word::Hysteresis] = 40;
    // Mask 0x05 sets bits 0 and 2, so segment 2 switches outputs 1 and 3, and every other segment
    // switches none.
    words[Word::segmentMask(2)] = 0x05;
    words[Word::ThrustLimitSpeed] = 20480;
    // The low byte 0x0F is the retract delay in tenths, which shows as 1.5 s; the high byte 0x0A
    // is the extend delay of 1.0 s.
    words[Word::RushInDelays] = 0x0A0F;
    for (int k = 1; k <= 8; ++k) {
        // Positions 1 to 3 get 1000, 2000 and 3000 counts, and the others get -1, the value for
        // not set. Each value is split into its low and high word, which lie next to each other in
        // the block.
        const PositionWords p = splitPosition(k <= 3 ? 1000 * k : -1);
        words[Word::positionLow(switchPositionEntry(k))] = p.low;
        words[Word::positionLow(switchPositionEntry(k)) + 1] = p.high;
    }
    // Only the low word is set, so the analog maximum is 50000 counts.
    words[Word::positionLow(AnalogMaxEntry)] = 50000;
    return words;
}

// Each case starts from an unchanged copy of the controller's values, so exactly the fields that
// case changes may show up as differing.
TEST(ParameterComparison, MarksExactlyTheRowsThatDiffer) {
    const ParameterValues base = blockValues(controllerWords());
    const struct {
        const char* name;
        std::function<void(ParameterValues&)> change;
        QStringList differing;
    } cases[] = {
        {"nothing", [](ParameterValues&) {}, {}},
        {"stroke", [](ParameterValues& v) { v.strokeMm = 1400; }, {"Cylinder max Stroke"}},
        {"direction", [](ParameterValues& v) { v.clockwise = !v.clockwise; }, {"Direction"}},
        {"one switch position and the grid",
         [](ParameterValues& v) {
             // Index 2 is switch position 3 and index 8 is segment 9, because both arrays count
             // from 0.
             v.switchPositionsMm[2] = "12.30";
             v.segmentOutputs[8] = 0x21;
         },
         {"Switch Position 3", "Segment 9: outputs on"}},
        {"analog and thrust",
         [](ParameterValues& v) {
             v.analogFunction = 4;
             v.thrustOverload = !v.thrustOverload;
             v.rushInExtendTenths = 25;
         },
         {"Function", "Thrust Overload Function", "Motor Rush in Time Delay Extend"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterValues file = base;
        c.change(file);
        // Passing the controller's own values as one side makes "nothing" the baseline: a row
        // marked there would differ from itself.
        EXPECT_EQ(differingLabels(compareParameters(base, file, QLatin1Char('.'))), c.differing);
    }
}

// The controller reports a written value in its own steps: a file counts as equal when either
// its own text or the text it is written as matches, and its column shows both where they differ.
TEST(ParameterComparison, AValueEqualsWhatTheControllerReportsOfItOnceWritten) {
    // The controller's column shows this word as 0.50 mm, the text every case below compares
    // against.
    const ParameterValues controller = blockValues(controllerWords()); // hysteresis word 40
    const struct {
        const char* hysteresis;
        const char* fileText;
        bool differs;
    } cases[] = {
        {"0.50", "0.50 mm", false},
        {"0.49", "0.49 mm (written: 0.50 mm)", false}, // 41 counts
        {"0.40", "0.40 mm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hysteresis);
        ParameterValues file = controller;
        file.hysteresisMm = QString::fromLatin1(c.hysteresis);
        // The checks run only on the Hysteresis row; every other row of the comparison is ignored.
        for (const ComparisonRow& row : compareParameters(controller, file, '.')) {
            if (row.label == "Hysteresis") {
                EXPECT_EQ(row.controller, "0.50 mm");
                EXPECT_EQ(row.file, c.fileText);
                EXPECT_EQ(row.differs, c.differs);
            }
        }
    }
}

TEST(ParameterComparison, RowsShowTheUsersUnits) {
    const std::vector<ParameterRow> rows = parameterRows(blockValues(controllerWords()), ',');
    const auto value = [&rows](const QString& label) {
        for (const ParameterRow& row : rows) {
            if (row.label == label) {
                return row.value;
            }
        }
        return QStringLiteral("(no row)");
    };
    EXPECT_EQ(value("Cylinder max Stroke"), "1500 mm");
    EXPECT_EQ(value("Number of Turns for max Stroke"), "120");
    // Position 4 holds -1 counts, which is shown as "not set" and not as a distance.
    EXPECT_EQ(value("Switch Position 4"), "not set");
    EXPECT_EQ(value("Segment 2: outputs on"), "1, 3");
    // Segment 1's mask is 0, so it has no outputs to list.
    EXPECT_EQ(value("Segment 1: outputs on"), "none");
    // With the flags word left at 0, output 4 and the analog function both show their zero choice.
    EXPECT_EQ(value("Function of Output 4"), "Digital Output");
    EXPECT_EQ(value("Function"), "0..10V");
    EXPECT_EQ(value("Motor Rush In Time Delay Retract"), "1,5 s");
    // Position 1 holds 1000 counts. With 120 turns over 1500 mm that is 1000 × 1500 / (120 × 1024)
    // ≈ 12.2 mm, not a whole millimetre, so its text must carry the separator.
    EXPECT_TRUE(value("Switch Position 1").endsWith(" mm"));
    EXPECT_TRUE(value("Switch Position 1").contains(',')) << "the desktop's decimal separator";
    EXPECT_EQ(rows.front().group, "Cylinder Settings");
    EXPECT_EQ(rows.back().group, "Thrust Overload");
}

// The comparison, zuvoctl and the report all print these rows: the pages' names, and one format
// for each kind of value whatever the file wrote.
TEST(ParameterComparison, RowsUseThePagesNamesAndOneFormatPerKind) {
    // The file-like texts use different numbers of decimals on purpose: the rows must print each
    // of them in the one format of its kind.
    ParameterValues v = blockValues(controllerWords());
    v.switchPositionsMm[0] = "12.3";
    v.switchPositionsMm[1] = "7";
    v.hysteresisMm = "0.5";
    v.analogMinMm = 10;
    v.analogMaxMm = 1200;
    v.externalReference = true;
    v.thrustOverload = false;
    v.clockwise = false;
    // Position texts come out with two decimals whatever the input wrote: "12.3" becomes "12.30"
    // and "7" becomes "7.00".
    const std::vector<ParameterRow> rows = parameterRows(v, '.');
    const struct {
        const char* group;
        const char* label;
        const char* value;
    } expected[] = {
        {"Cylinder Settings", "Direction", "Counter Clockwise"},
        {"Cylinder Settings", "Ext. Reference Function", "Enabled"},
        {"Digital Output Configuration", "Switch Position 1", "12.30 mm"},
        {"Digital Output Configuration", "Switch Position 2", "7.00 mm"},
        {"Digital Output Configuration", "Hysteresis", "0.50 mm"},
        {"Analog Output Configuration", "Min. Position", "10 mm"},
        {"Analog Output Configuration", "Max. Position", "1200 mm"},
        {"Thrust Overload", "Thrust Overload Function", "Disabled"},
        {"Thrust Overload", "Thrust Limit RPM Value", nullptr},
    };
    for (const auto& e : expected) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&e](const ParameterRow& r) {
            return r.group == e.group && r.label == e.label;
        });
        ASSERT_NE(row, rows.end()) << e.label;
        // The thrust limit's number depends on the speed word's conversion, so only its unit
        // suffix is checked.
        if (e.value != nullptr) {
            EXPECT_EQ(row->value, e.value) << e.label;
        } else {
            EXPECT_TRUE(row->value.endsWith(" RPM")) << row->value.toStdString();
        }
    }
}

TEST(ParameterComparison, TextAndJsonCarryTheSameRows) {
    ParameterValues file = blockValues(controllerWords());
    const ParameterValues controller = file;
    // Only the stroke differs, so exactly one row may be marked in the text and in the JSON.
    file.strokeMm = 1400;
    const std::vector<ComparisonRow> rows = compareParameters(controller, file, '.');

    const QString text = comparisonText(rows, "Controller", "File A.ZDF");
    const QStringList lines = text.split('\n');
    EXPECT_TRUE(lines.front().contains("Controller")) << text.toStdString();
    EXPECT_TRUE(lines.front().contains("File A.ZDF"));
    // Marked rows begin with "* ". Counting those lines checks that the text marks the same single
    // row the comparison does.
    QStringList marked = lines.filter(QRegularExpression("^\\* "));
    ASSERT_EQ(marked.size(), 1) << text.toStdString();
    EXPECT_TRUE(marked[0].contains("Cylinder max Stroke"));
    EXPECT_TRUE(marked[0].contains("1500 mm"));
    EXPECT_TRUE(marked[0].endsWith("1400 mm"));
    // The summary's total is the number of rows, here taken from the vector so the check does not
    // fix the count.
    EXPECT_TRUE(text.contains(QString("1 of %1 parameters differ").arg(rows.size())));
    EXPECT_TRUE(comparisonText(compareParameters(controller, controller, '.'), "C", "F")
                    .contains("No parameter differs."));

    const QJsonArray json = comparisonJson(rows);
    ASSERT_EQ(json.size(), static_cast<qsizetype>(rows.size()));
    int differing = 0;
    for (const QJsonValue& v : json) {
        const QJsonObject o = v.toObject();
        // QJsonObject::keys returns its keys sorted, so this fixes the exact key set of every row
        // object.
        EXPECT_EQ(o.keys(), (QStringList{"controller", "differs", "file", "file_as_written",
                                         "group", "label", "parameter"}));
        differing += o["differs"].toBool() ? 1 : 0;
    }
    EXPECT_EQ(differing, 1);
    // The values as numbers in the unit the name carries.
    EXPECT_EQ(json[0].toObject()["parameter"].toString(), "stroke_mm");
    EXPECT_EQ(json[0].toObject()["controller"], QJsonValue(1500));
    EXPECT_EQ(json[0].toObject()["file"], QJsonValue(1400));
}

TEST(ParameterComparison, AFileGivesItsValuesFromBlockWordsOrItsKeys) {
    QTemporaryDir dir;
    const std::vector<std::uint16_t> words = controllerWords();
    const ParameterValues controller = blockValues(words);

    // A backup: its raw words count, not its editor sections (here left out on purpose).
    {
        IniFile ini(dir.filePath("backup.ZDF"));
        // The backup differs from the controller only in segment 2's mask, 0x06 against 0x05. So
        // only that row may differ, and only if the raw words are what the file's side is read
        // from.
        BlockBackup backup;
        backup.words = words;
        backup.words[Word::segmentMask(2)] = 0x06;
        backup.port = 3;
        backup.time = QDateTime::currentDateTime();
        ASSERT_TRUE(writeBlockSection(ini, backup));
        ASSERT_TRUE(ini.save());
        // The file is read back through a new IniFile on the same path, so the values come from
        // what was saved to disk.
        const FileValues file = parameterFileValues(IniFile(ini.path()));
        ASSERT_TRUE(file.values) << file.problem.toStdString();
        EXPECT_TRUE(file.fromBlockSection);
        EXPECT_EQ(differingLabels(compareParameters(controller, *file.values, '.')),
                  QStringList{"Segment 2: outputs on"});
    }
    // A parameter file saved from the same block compares equal.
    {
        IniFile ini(dir.filePath("saved.ZDF"));
        // fileContent turns the controller's values into parameter-file keys, and writeZdf writes
        // them. Reading them back must give no differing row at all.
        ASSERT_TRUE(writeZdf(ini, *fileContent(controller, '.')));
        ASSERT_TRUE(ini.save());
        const FileValues file = parameterFileValues(IniFile(ini.path()));
        ASSERT_TRUE(file.values) << file.problem.toStdString();
        EXPECT_FALSE(file.fromBlockSection);
        EXPECT_EQ(differingLabels(compareParameters(controller, *file.values, '.')), QStringList{});
    }
    // A damaged [BLOCK], or no parameters at all, is refused with the reason.
    const struct {
        const char* content;
        const char* problem;
    } refused[] = {
        {"[BLOCK]\nWords=36\n", "the backup's block is damaged"},
        {"just text\n", "the file holds no parameters"},
    };
    for (const auto& r : refused) {
        // Each refused case overwrites the same scratch file, so no case sees the content of the
        // one before.
        const QString path = test::writeScratchFile(dir.filePath("bad.ZDF"), r.content);
        const FileValues file = parameterFileValues(IniFile(path));
        EXPECT_FALSE(file.values);
        EXPECT_TRUE(file.problem.startsWith(r.problem)) << file.problem.toStdString();
    }
}

} // namespace
