/*
 * Converts the editor's parameter set to and from a ParameterBlock, checks which number edits
 * cannot be used, and words the messages that say why. storeValues asks unusableFields first and
 * writes nothing unless that list is empty; that check is what makes its later unwrapping of the
 * geometry and of every parsed text sound. receivedValues joins the block's positions before
 * reading their counts, and updates the position states afterwards. The rule texts call the same
 * checks as unusableFields, so a message names the case that refused the value. The last two
 * functions move decimal texts between the point the set holds and the mark an edit shows.
 */
#include "params/ParameterValues.h"

#include "params/EditorText.h"
#include "params/FileNumber.h"
#include "params/SpeedWord.h"
#include "params/StrokeAndTurns.h"
#include "params/WordFields.h"
#include "params/WordValues.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvo {

namespace {

// The texts a received block shows: one decimal.
QString oneDecimal(long double mm) {
    // Always a point, whatever the desktop uses, since the set holds its edit texts with a point;
    // the long double is narrowed to double for formatting.
    return oneDecimalText(static_cast<double>(mm), QLatin1Char('.'));
}

// True for any count that a signed 32-bit position can hold, both ends included.
bool fitsCounts(std::int64_t counts) {
    return counts >= std::numeric_limits<std::int32_t>::min() &&
           counts <= std::numeric_limits<std::int32_t>::max();
}

// A value for a message: two decimals with the desktop's separator.
QString millimetres(double mm) {
    // Only for message texts; the values in the set keep their point.
    return fileNumber(mm, systemDecimalSeparator(), 2);
}

// The largest hysteresis with two decimals whose counts fit their word.
double largestHysteresis(Geometry geometry) {
    // Starts from just over one 16-bit word of counts (65535.5), turned into hundredths of a mm by
    // the counts per mm of this stroke and turns and cut toward zero. It then steps down one
    // hundredth at a time until HysteresisFitsWord accepts it, and stops at 0, so the result is
    // never negative.
    auto hundredths = static_cast<std::int64_t>(65535.5L * geometry.strokeMm * 100 /
                                                (geometry.turns * CountsPerRevolution));
    while (hundredths > 0 && !HysteresisFitsWord(static_cast<double>(hundredths) / 100, geometry)) {
        --hundredths;
    }
    return static_cast<double>(hundredths) / 100;
}

} // namespace

std::array<QString, SwitchPositions> ParameterValues::defaultSwitchPositions() {
    std::array<QString, SwitchPositions> positions;
    // Each position starts at 0 mm rather than at -1, which means not set.
    positions.fill(QStringLiteral("0.00"));
    return positions;
}

std::optional<Geometry> valuesGeometry(const ParameterValues& values) {
    const Geometry geometry{values.strokeMm, values.turns};
    return geometry.valid() ? std::optional<Geometry>(geometry) : std::nullopt;
}

// The checks run in order and the first match wins: text that is no number, then exactly -1 (so
// not set is never reported as negative), then other negatives, then the stroke and counts limits,
// which are skipped without a geometry. With a 150 mm stroke, "-1" is NotSet, "-0.5" is Negative
// and "150.01" is BeyondStroke.
SwitchPositionCheck checkSwitchPosition(const QString& text, std::optional<Geometry> geometry) {
    const std::optional<double> mm = editorDecimal(text);
    if (!mm) {
        return SwitchPositionCheck::NoNumber;
    }
    if (*mm == NotSetMm) {
        return SwitchPositionCheck::NotSet;
    }
    if (*mm < 0) {
        return SwitchPositionCheck::Negative;
    }
    // Strictly greater: a position equal to the stroke passes this test.
    if (geometry && *mm > static_cast<double>(geometry->strokeMm)) {
        return SwitchPositionCheck::BeyondStroke;
    }
    // Beyond 32 bits of counts the controller would get a different position.
    if (geometry && !fitsCounts(*EditorCounts(*mm, *geometry))) {
        return SwitchPositionCheck::BeyondCounts;
    }
    return SwitchPositionCheck::Usable;
}

// Not set passes, so a set with positions left at -1 can still be stored.
bool switchPositionUsable(SwitchPositionCheck check) {
    return check == SwitchPositionCheck::Usable || check == SwitchPositionCheck::NotSet;
}

// Without a geometry, only the number and its sign are checked.
bool hysteresisUsable(const QString& text, std::optional<Geometry> geometry) {
    const std::optional<double> mm = editorDecimal(text);
    // Counts beyond the word would be cut to a different hysteresis.
    return mm && *mm >= 0 && (!geometry || HysteresisFitsWord(*mm, *geometry));
}

// The geometry is worked out once, after stroke and turns; when either of them is unusable
// valuesGeometry gives none, and the hysteresis and positions get only the checks that need no
// geometry.
std::vector<ValueField> unusableFields(const ParameterValues& values) {
    std::vector<ValueField> fields;
    if (!strokeUsable(values.strokeMm)) {
        fields.push_back(ValueField::Stroke);
    }
    if (!turnsUsable(values.turns)) {
        fields.push_back(ValueField::Turns);
    }
    const std::optional<Geometry> geometry = valuesGeometry(values);
    if (!hysteresisUsable(values.hysteresisMm, geometry)) {
        fields.push_back(ValueField::Hysteresis);
    }
    for (int k = 1; k <= SwitchPositions; ++k) {
        if (!switchPositionUsable(checkSwitchPosition(
                values.switchPositionsMm[static_cast<std::size_t>(k - 1)], geometry))) {
            fields.push_back(switchPositionField(k));
        }
    }
    return fields;
}

// Returns before touching the block when any field is refused, so the block stays as it was. An
// empty list means stroke and turns are usable and every edit text parses, which the unwrapped
// optionals below rely on.
bool storeValues(const ParameterValues& values, ParameterBlock& block) {
    if (!unusableFields(values).empty()) {
        return false;
    }
    const Geometry geometry = *valuesGeometry(values);
    auto& words = block.Slots;
    // A usable stroke is at most 65535, so the 16-bit cast keeps it whole.
    words[Word::Stroke] = static_cast<std::uint16_t>(values.strokeMm);
    // Stored in tenths of a turn: 6000 turns become 60000, still within 16 bits.
    words[Word::GearTurns] = static_cast<std::uint16_t>(values.turns * 10);
    words[Word::Direction] = values.clockwise ? 0 : DirectionCounterClockwise;

    FunctionFlags flags;
    flags.analogFunction = values.analogFunction;
    flags.digitalOutput4 = values.digitalOutput4;
    flags.impulses = values.impulses;
    flags.externalReference = values.externalReference;
    flags.thrustOverload = values.thrustOverload;
    flags.sensorOnGearUnit = values.sensorOnGearUnit;
    words[Word::FunctionFlags] = flags.toWord();
    // Each delay keeps only its low seven bits: 130 tenths would be stored as 2.
    words[Word::RushInDelays] =
        RushInDelays{values.rushInRetractTenths & 0x7F, values.rushInExtendTenths & 0x7F}.toWord();
    // The word depends on the sensor placement that speedSensorOf reads from the set.
    words[Word::ThrustLimitSpeed] = RpmToSpeedWord(values.thrustLimitRpm, speedSensorOf(values));
    words[Word::Hysteresis] = *HysteresisCounts(*editorDecimal(values.hysteresisMm), geometry);
    for (int c = 1; c <= Segments; ++c) {
        words[Word::segmentMask(c)] = values.segmentOutputs[static_cast<std::size_t>(c - 1)];
    }

    auto& counts = block.SwitchPositionCounts;
    // The analog range is in whole mm; the switch positions below are parsed from their texts, -1
    // included.
    counts[AnalogMinEntry] = *EditorCounts(std::int64_t{values.analogMinMm}, geometry);
    counts[AnalogMaxEntry] = *EditorCounts(std::int64_t{values.analogMaxMm}, geometry);
    for (int k = 1; k <= SwitchPositions; ++k) {
        counts[switchPositionEntry(k)] = *EditorCounts(
            *editorDecimal(values.switchPositionsMm[static_cast<std::size_t>(k - 1)]), geometry);
    }
    // Called only after all ten counts are set.
    block.splitPositions();
    return true;
}

// joinPositions comes first so that SwitchPositionCounts holds the received positions before any
// of them is converted. The corrected stroke and gear words are written back, so the block and the
// values agree.
ParameterValues receivedValues(ParameterBlock& block) {
    ParameterValues values;
    auto& words = block.Slots;
    block.joinPositions();
    const auto& counts = block.SwitchPositionCounts;

    const ReceivedGeometry geometry = receivedGeometry(words[Word::Stroke], words[Word::GearTurns]);
    words[Word::Stroke] = geometry.strokeMm;
    words[Word::GearTurns] = geometry.gearWord;
    values.strokeMm = geometry.strokeMm;
    values.turns = geometry.turns;
    values.clockwise = (words[Word::ZeroWord] & DirectionCounterClockwise) == 0;

    setFunctionFlags(values, words[Word::FunctionFlags]);
    setRushInDelays(values, words[Word::RushInDelays]);
    // setFunctionFlags has already filled the set's flags, so speedSensorOf sees the received
    // sensor placement rather than the default.
    values.thrustLimitRpm = SpeedWordToRpm(words[Word::ThrustLimitSpeed], speedSensorOf(values));

    setAnalogRange(values, AnalogCountsToMm(counts[AnalogMinEntry], geometry),
                   AnalogCountsToMm(counts[AnalogMaxEntry], geometry), geometry.strokeMm);
    values.hysteresisMm = oneDecimal(HysteresisMm(words[Word::Hysteresis], geometry));
    for (int k = 1; k <= SwitchPositions; ++k) {
        const std::int64_t entry = counts[switchPositionEntry(k)];
        // A negative count means not set and becomes the text "-1"; any other count is shown in mm
        // with one decimal.
        values.switchPositionsMm[static_cast<std::size_t>(k - 1)] =
            entry >= 0 ? oneDecimal(CountsToMm(entry, geometry)) : QStringLiteral("-1");
    }
    for (int c = 1; c <= Segments; ++c) {
        values.segmentOutputs[static_cast<std::size_t>(c - 1)] =
            static_cast<std::uint8_t>(words[Word::segmentMask(c)] & SegmentOutputBits);
    }
    block.updateSwitchPositionStates();
    return values;
}

// Every switch position field lands in the default branch: SwitchPosition3 gives "Pos3".
QString fileKeyOf(ValueField field) {
    switch (field) {
    case ValueField::Stroke:
        return QStringLiteral("LENGTH");
    case ValueField::Turns:
        return QStringLiteral("GEAR");
    case ValueField::Hysteresis:
        return QStringLiteral("HYSTERESIS");
    default:
        return QStringLiteral("Pos%1").arg(switchPositionOf(field));
    }
}

// There are three cases. A parsed, non-negative value whose counts overflow the word names itself
// and the limit; otherwise the limit alone is given when the geometry is known, and only the
// general rule when it is not.
QString hysteresisRuleText(const QString& text, std::optional<Geometry> geometry) {
    const std::optional<double> mm = editorDecimal(text);
    if (mm && *mm >= 0 && geometry && !HysteresisFitsWord(*mm, *geometry)) {
        return QStringLiteral("the hysteresis of %1 mm is more counts than its word holds "
                              "(at most %2 mm with this stroke and turns)")
            .arg(millimetres(*mm), millimetres(largestHysteresis(*geometry)));
    }
    if (geometry) {
        return QStringLiteral("the hysteresis must be a number of 0..%1 mm (at most two decimals)")
            .arg(millimetres(largestHysteresis(*geometry)));
    }
    return QStringLiteral("the hysteresis must be a number of mm (at most two decimals, "
                          "not negative)");
}

QString switchPositionRuleText(int k, const QString& text, std::optional<Geometry> geometry) {
    const std::optional<double> mm = editorDecimal(text);
    // The specific cases dereference mm without risk, since checkSwitchPosition reaches them only
    // after parsing a number; the other results fall through to the general rule.
    switch (checkSwitchPosition(text, geometry)) {
    case SwitchPositionCheck::Negative:
        return QStringLiteral("switch position %1 (%2 mm) must not be negative: -1 means not set")
            .arg(k)
            .arg(millimetres(*mm));
    case SwitchPositionCheck::BeyondStroke:
        return QStringLiteral("switch position %1 (%2 mm) lies beyond the stroke of %3 mm")
            .arg(k)
            .arg(millimetres(*mm))
            .arg(geometry->strokeMm);
    case SwitchPositionCheck::BeyondCounts:
        return QStringLiteral("switch position %1 (%2 mm) is more sensor counts than 32 bits hold")
            .arg(k)
            .arg(millimetres(*mm));
    case SwitchPositionCheck::NoNumber:
    case SwitchPositionCheck::NotSet:
    case SwitchPositionCheck::Usable:
        break;
    }
    return QStringLiteral("switch position %1 must be a number of mm within the stroke (at most "
                          "two decimals; -1 means not set)")
        .arg(k);
}

// A not-set position is never reported, and neither is one beside unparsable text. After "35.5",
// "20" is below; after "-1", a usable position never is, since it is not negative.
bool switchPositionBelowPrevious(const QString& text, const QString& previousText) {
    const std::optional<double> mm = editorDecimal(text);
    const std::optional<double> previous = editorDecimal(previousText);
    return mm && *mm != NotSetMm && previous && *mm < *previous;
}

// Text that does not parse is shown as 0.
QString switchPositionOrderText(int k, const QString& text, const QString& previousText) {
    return QStringLiteral("switch position %1 (%2 mm) lies below switch position %3 (%4 mm): the "
                          "positions rise from 1 to 8, so it should be at least %4 mm (or -1, "
                          "not set)")
        .arg(k)
        .arg(millimetres(editorDecimal(text).value_or(0)))
        .arg(k - 1)
        .arg(millimetres(editorDecimal(previousText).value_or(0)));
}

QString unusableFieldText(ValueField field, const ParameterValues& values) {
    const std::optional<Geometry> geometry = valuesGeometry(values);
    switch (field) {
    case ValueField::Stroke:
        return strokeRuleText();
    case ValueField::Turns:
        return turnsRuleText();
    case ValueField::Hysteresis:
        return hysteresisRuleText(values.hysteresisMm, geometry);
    default:
        break;
    }
    const int k = switchPositionOf(field);
    return switchPositionRuleText(k, values.switchPositionsMm[static_cast<std::size_t>(k - 1)],
                                  geometry);
}

PageControl pageControlOf(ValueField field) {
    switch (field) {
    case ValueField::Stroke:
        return PageControl::Stroke;
    case ValueField::Turns:
        return PageControl::Turns;
    case ValueField::Hysteresis:
        return PageControl::Hysteresis;
    default:
        return switchPositionControl(switchPositionOf(field));
    }
}

// A k of 0 from switchPositionOf means the control shows no value field.
std::optional<ValueField> valueFieldOf(PageControl control) {
    switch (control) {
    case PageControl::Stroke:
        return ValueField::Stroke;
    case PageControl::Turns:
        return ValueField::Turns;
    case PageControl::Hysteresis:
        return ValueField::Hysteresis;
    default:
        break;
    }
    const int k = switchPositionOf(control);
    return k != 0 ? std::optional(switchPositionField(k)) : std::nullopt;
}

// Either a comma or the given separator becomes a point, so "12,5" turns into "12.5"; blank or
// unparsable text is returned untouched.
QString neutralDecimalText(const QString& shown, QChar decimalSeparator) {
    if (shown.trimmed().isEmpty() || !editorDecimal(shown)) {
        return shown;
    }
    QString neutral = shown;
    for (QChar& c : neutral) {
        if (c == QLatin1Char(',') || c == decimalSeparator) {
            c = QLatin1Char('.');
        }
    }
    return neutral;
}

// Only points are replaced: with ',' as the separator, "12.5" shows as "12,5".
QString shownDecimalText(const QString& neutral, QChar decimalSeparator) {
    if (neutral.trimmed().isEmpty() || !editorDecimal(neutral)) {
        return neutral;
    }
    QString shown = neutral;
    shown.replace(QLatin1Char('.'), decimalSeparator);
    return shown;
}

} // namespace zuvo
