/*
 * Turns a ParameterValues into a fixed sequence of labelled rows, each carrying display text and
 * JSON data under a script key. It compares a controller's values against a file's, both as the
 * file states them and as they would come back after writing. The comparison is rendered either as
 * column-aligned text or as a JSON array. Rows from separate parameterRows calls are paired by
 * index, which relies on that function always adding the same keys in the same order.
 * parameterFileValues decides which path a file's values come from.
 */
#include "params/ParameterComparison.h"

#include "params/BackupFile.h"
#include "params/ComboIndex.h"
#include "params/EditorText.h"
#include "params/ParameterBlock.h"
#include "params/ZdfContent.h"

#include <QJsonObject>

#include <algorithm>
#include <initializer_list>

namespace zuvo {

namespace {

// Only bits 0..5 of a segment's outputs are examined; higher bits are never shown.
constexpr int OutputCount = 6;

QString itemText(const QStringList& items, int index) {
    // An index outside the list shows as its number, e.g. 7 for a three-item list.
    return index >= 0 && index < items.size() ? items[index] : QString::number(index);
}

QString mmText(std::int64_t mm) {
    return QString::number(mm) + QStringLiteral(" mm");
}

// A two-decimal edit's text as a number of mm; a text that is no number stays as it is, so that
// the row shows what is wrong with it.
QString decimalMmText(const QString& neutral, QChar decimalSeparator, bool minusOneIsNotSet) {
    // "12.5" with ',' as separator gives "12,50 mm". "-1" gives "not set" only when
    // minusOneIsNotSet is true, and "abc" is returned unchanged.
    const std::optional<double> mm = editorDecimal(neutral);
    if (!mm) {
        return neutral;
    }
    if (minusOneIsNotSet && *mm == NotSetMm) {
        return QStringLiteral("not set"); // another negative value is shown as it is: refused
    }
    QString text = QString::number(*mm, 'f', 2);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text + QStringLiteral(" mm");
}

QString outputsText(std::uint8_t outputs) {
    // 0x05 gives "1, 3" and 0 gives "none".
    QStringList on;
    for (int r = 1; r <= OutputCount; ++r) {
        if ((outputs & (1u << (r - 1))) != 0) {
            on << QString::number(r);
        }
    }
    return on.isEmpty() ? QStringLiteral("none") : on.join(QStringLiteral(", "));
}

QString delayText(int tenths, QChar decimalSeparator) {
    // 25 tenths become 2.5 before formatting, with " s" appended.
    return oneDecimalText(tenths / 10.0, decimalSeparator) + QStringLiteral(" s");
}

// A two-decimal edit's value as a number of mm; null for "not set" (-1) and for a text that is
// no number.
QJsonValue decimalMmData(const QString& neutral) {
    const std::optional<double> mm = editorDecimal(neutral);
    // Any other negative value is kept as a number, so the JSON shows what the text would refuse.
    return mm && *mm != NotSetMm ? QJsonValue(*mm) : QJsonValue();
}

QJsonValue outputsData(std::uint8_t outputs) {
    // Same bit test as outputsText, so the JSON array lists the same outputs, e.g. [1, 3] for
    // 0x05.
    QJsonArray on;
    for (int r = 1; r <= OutputCount; ++r) {
        if ((outputs & (1u << (r - 1))) != 0) {
            on.append(r);
        }
    }
    return on;
}

// A combo box's item as a name for scripts; the index itself when no item has it.
QJsonValue itemData(std::initializer_list<const char*> names, int index) {
    // The names are taken by position, so their order must match the combo box's items.
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? QJsonValue(QLatin1String(names.begin()[index]))
               : QJsonValue(index);
}

QString padded(const QString& text, qsizetype width) {
    // Text longer than the width is kept whole and simply pushes the following column.
    return text + QString(std::max<qsizetype>(0, width - text.size()), QLatin1Char(' '));
}

} // namespace

std::vector<ParameterRow> parameterRows(const ParameterValues& v, QChar sep) {
    std::vector<ParameterRow> rows;
    QString group = QStringLiteral("Cylinder Settings");
    // group is captured by reference, so each add files its row under whichever group was assigned
    // last.
    const auto add = [&rows, &group](const QString& key, const QString& label, const QString& value,
                                     const QJsonValue& data) {
        rows.push_back({group, label, value, key, data});
    };
    // The labels and items are the pages' own; a flag is "Enabled" or "Disabled" everywhere.
    const auto enabled = [](bool on) {
        return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
    };
    add(QStringLiteral("stroke_mm"), QStringLiteral("Cylinder max Stroke"), mmText(v.strokeMm),
        static_cast<qint64>(v.strokeMm));
    add(QStringLiteral("turns"), QStringLiteral("Number of Turns for max Stroke"),
        QString::number(v.turns), static_cast<qint64>(v.turns));
    add(QStringLiteral("direction"), QStringLiteral("Direction"),
        v.clockwise ? QStringLiteral("Clockwise") : QStringLiteral("Counter Clockwise"),
        v.clockwise ? QStringLiteral("clockwise") : QStringLiteral("counter_clockwise"));
    add(QStringLiteral("external_reference"), QStringLiteral("Ext. Reference Function"),
        enabled(v.externalReference), v.externalReference);

    group = QStringLiteral("Digital Output Configuration");
    add(QStringLiteral("hysteresis_mm"), QStringLiteral("Hysteresis"),
        decimalMmText(v.hysteresisMm, sep, false), decimalMmData(v.hysteresisMm));
    for (int k = 1; k <= SwitchPositions; ++k) {
        const QString& mm = v.switchPositionsMm[static_cast<std::size_t>(k - 1)];
        add(QStringLiteral("switch_position_%1_mm").arg(k),
            QStringLiteral("Switch Position %1").arg(k), decimalMmText(mm, sep, true),
            decimalMmData(mm));
    }
    for (int c = 1; c <= Segments; ++c) {
        const std::uint8_t outputs = v.segmentOutputs[static_cast<std::size_t>(c - 1)];
        add(QStringLiteral("segment_%1_outputs").arg(c),
            QStringLiteral("Segment %1: outputs on").arg(c), outputsText(outputs),
            outputsData(outputs));
    }
    add(QStringLiteral("output_4_function"), QStringLiteral("Function of Output 4"),
        itemText(DigitalOutput4Items, v.digitalOutput4),
        itemData({"digital_output", "pwm_0_to_max", "pwm_max_to_0"}, v.digitalOutput4));
    add(QStringLiteral("impulses_per_revolution"),
        QStringLiteral("Impulses per Revolution of Square Wave Signal at Outputs 5+6"),
        itemText(ImpulseItems, v.impulses),
        ImpulseItems.value(v.impulses).isEmpty() ? QJsonValue(v.impulses)
                                                 : QJsonValue(ImpulseItems[v.impulses].toInt()));

    group = QStringLiteral("Analog Output Configuration");
    add(QStringLiteral("analog_function"), QStringLiteral("Function"),
        itemText(AnalogFunctionItems, v.analogFunction),
        itemData({"0_10v", "10_0v", "0_20ma", "20_0ma", "4_20ma", "20_4ma"}, v.analogFunction));
    add(QStringLiteral("analog_min_mm"), QStringLiteral("Min. Position"), mmText(v.analogMinMm),
        v.analogMinMm);
    add(QStringLiteral("analog_max_mm"), QStringLiteral("Max. Position"), mmText(v.analogMaxMm),
        v.analogMaxMm);

    group = QStringLiteral("Thrust Overload");
    add(QStringLiteral("thrust_overload"), QStringLiteral("Thrust Overload Function"),
        enabled(v.thrustOverload), v.thrustOverload);
    add(QStringLiteral("sensor_position"), QStringLiteral("Sensor Position"),
        v.sensorOnGearUnit ? QStringLiteral("end of gear unit")
                           : QStringLiteral("directly on motor axis"),
        v.sensorOnGearUnit ? QStringLiteral("gear_unit") : QStringLiteral("motor_axis"));
    add(QStringLiteral("thrust_limit_rpm"), QStringLiteral("Thrust Limit RPM Value"),
        QString::number(v.thrustLimitRpm) + QStringLiteral(" RPM"), v.thrustLimitRpm);
    add(QStringLiteral("rush_in_delay_retract_s"),
        QStringLiteral("Motor Rush In Time Delay Retract"), delayText(v.rushInRetractTenths, sep),
        v.rushInRetractTenths / 10.0);
    add(QStringLiteral("rush_in_delay_extend_s"), QStringLiteral("Motor Rush in Time Delay Extend"),
        delayText(v.rushInExtendTenths, sep), v.rushInExtendTenths / 10.0);
    return rows;
}

ParameterValues writtenValues(const ParameterValues& values) {
    // Storing into a block and reading back yields what the controller would report after a send.
    // A failed store returns the values untouched.
    ParameterBlock block;
    if (!storeValues(values, block)) {
        return values; // nothing of it can be written: it stands as it is
    }
    ParameterValues written = receivedValues(block);
    // The direction goes out in the word after the block; a read reports it in word 0, which a
    // send leaves alone.
    written.clockwise = values.clockwise;
    return written;
}

std::vector<ComparisonRow> compareParameters(const ParameterValues& controller,
                                             const ParameterValues& file, QChar decimalSeparator) {
    // All three row lists come from parameterRows, so they have equal length and matching order.
    const std::vector<ParameterRow> left = parameterRows(controller, decimalSeparator);
    const std::vector<ParameterRow> right = parameterRows(file, decimalSeparator);
    const std::vector<ParameterRow> written = parameterRows(writtenValues(file), decimalSeparator);
    std::vector<ComparisonRow> rows;
    rows.reserve(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        QString fileText = right[i].value;
        // The written form is appended only when the round trip changes the text, e.g. "2,50 mm
        // (written: …)".
        if (written[i].value != fileText) {
            fileText += QStringLiteral(" (written: ") + written[i].value + QLatin1Char(')');
        }
        // Either agreement counts: a file saved from what the controller shows matches as it
        // stands, a file just written matches as the controller reports it.
        rows.push_back({left[i].group, left[i].label, left[i].value, fileText,
                        left[i].value != right[i].value && left[i].value != written[i].value,
                        left[i].key, left[i].data, right[i].data, written[i].data});
    }
    return rows;
}

// Words go through the same receive path as a controller read, so a backup block compares like a
// live one.
ParameterValues blockValues(std::span<const std::uint16_t> words) {
    ParameterBlock block;
    block.storeReceivedWords(words);
    return receivedValues(block);
}

FileValues parameterFileValues(const IniFile& ini) {
    FileValues out;
    // The branches are tried in order: a block section, if present, wins over plain parameter
    // keys. fromBlockSection is set only when that section reads cleanly, and values stay at their
    // defaults on every failure.
    if (ini.loadState() != IniFile::LoadState::Loaded) {
        out.problem = QStringLiteral("the file cannot be read");
    } else if (!ini.keys(QString::fromLatin1(BlockSectionName)).isEmpty()) {
        const BlockSectionRead read = readBlockSection(ini);
        if (read) {
            out.values = blockValues(read.backup->words);
            out.fromBlockSection = true;
        } else {
            out.problem = QStringLiteral("the backup's block is damaged: ") + read.problem;
        }
    } else if (isParameterFile(ini)) {
        // Values the pages would change on loading would compare as something the file does not
        // say.
        UsableFileValues file = usableFileValues(ini);
        out.values = std::move(file.values);
        // With no problems the join yields an empty problem text.
        out.problem = file.problems.join(QStringLiteral("; "));
    } else {
        out.problem = QStringLiteral("the file holds no parameters");
    }
    return out;
}

QString comparisonText(const std::vector<ComparisonRow>& rows, const QString& controllerTitle,
                       const QString& fileTitle) {
    qsizetype labelWidth = 0;
    // The controller column is as wide as its widest text or its title. The file column is last
    // and needs no padding.
    qsizetype controllerWidth = controllerTitle.size();
    for (const ComparisonRow& row : rows) {
        labelWidth = std::max(labelWidth, row.label.size());
        controllerWidth = std::max(controllerWidth, row.controller.size());
    }
    const QString gap = QStringLiteral("  ");
    // The two leading spaces line the header up with the "* " or "  " marker of each row.
    QString text = QStringLiteral("  ") + padded(QString(), labelWidth) + gap +
                   padded(controllerTitle, controllerWidth) + gap + fileTitle + QLatin1Char('\n');
    QString group;
    int differing = 0;
    for (const ComparisonRow& row : rows) {
        // A group heading, preceded by a blank line, is written whenever the group differs from
        // the previous row's, so the first row always gets one unless its group is empty.
        if (row.group != group) {
            group = row.group;
            text += QLatin1Char('\n') + group + QLatin1Char('\n');
        }
        differing += row.differs ? 1 : 0;
        text += (row.differs ? QStringLiteral("* ") : QStringLiteral("  ")) +
                padded(row.label, labelWidth) + gap + padded(row.controller, controllerWidth) +
                gap + row.file + QLatin1Char('\n');
    }
    text += QLatin1Char('\n') +
            (differing == 0 ? QStringLiteral("No parameter differs.")
                            : QStringLiteral("%1 of %2 parameters differ (marked *).")
                                  .arg(differing)
                                  .arg(rows.size())) +
            QLatin1Char('\n');
    return text;
}

// Uses each row's data fields rather than its display texts, so numbers stay numbers and "not set"
// becomes null.
QJsonArray comparisonJson(const std::vector<ComparisonRow>& rows) {
    QJsonArray out;
    for (const ComparisonRow& row : rows) {
        out.append(QJsonObject{{QStringLiteral("parameter"), row.key},
                               {QStringLiteral("group"), row.group},
                               {QStringLiteral("label"), row.label},
                               {QStringLiteral("controller"), row.controllerData},
                               {QStringLiteral("file"), row.fileData},
                               {QStringLiteral("file_as_written"), row.writtenData},
                               {QStringLiteral("differs"), row.differs}});
    }
    return out;
}

} // namespace zuvo
