/*
 * Keeps the parameters in three forms: values_ as set, shown_ (values_ with the analog range
 * clamped into the working stroke) and working_ (the last usable stroke and turns). Every setter
 * follows one pattern: it returns early on an equal value, stores the new value, marks the control
 * as typed, which also drops the file problems on that control, and ends in update(). update()
 * rebuilds working_ and shown_, then emits its signals. showReceived and showFile replace the
 * values, counts, states and problems wholesale, and give every control the same origin.
 */
#include "params/EditorModel.h"

#include "params/EditorText.h"
#include "params/StrokeAndTurns.h"

#include <algorithm>
#include <limits>

namespace zuvo {

namespace {

// True when the control appears anywhere in the problem's control list.
bool concerns(const FileProblem& problem, PageControl control) {
    return std::find(problem.controls.begin(), problem.controls.end(), control) !=
           problem.controls.end();
}

// The count the grid greys by for a typed switch position: a text that is no number yet ("-"
// while -1 is typed) counts as not set until it is one; a send refuses it anyway.
std::int64_t typedCounts(const QString& text, Geometry geometry) {
    // Text that is no number gives -1. Otherwise the result is the converted count, and when the
    // conversion yields nothing, a negative mm counts as -1 and any other as 0.
    const std::optional<double> mm = editorDecimal(text);
    if (!mm) {
        return -1;
    }
    return EditorCounts(*mm, geometry).value_or(*mm < 0 ? -1 : 0);
}

} // namespace

// shown_ starts as a copy of the default values so values() is usable before any update. decoding_
// is seeded so that the first update signals only a real difference.
EditorModel::EditorModel(QObject* parent) : QObject(parent) {
    shown_ = values_;
    decoding_ = decodingGeometry();
}

// The enum value indexes origins_ directly, so the control must lie at or below SwitchPosition8.
ValueOrigin EditorModel::origin(PageControl control) const {
    return origins_[static_cast<std::size_t>(control)];
}

bool EditorModel::edited() const {
    // Showing a block or file, and settle, overwrite every origin, so this turns false again after
    // each of them.
    return std::any_of(origins_.begin(), origins_.end(), [](const ValueOrigin& origin) {
        return origin.source == ValueSource::Typing;
    });
}

QString EditorModel::fileName() const {
    // The first File origin wins. Controls typed over since the load no longer carry the name, but
    // the untouched ones still do.
    for (const ValueOrigin& origin : origins_) {
        if (origin.source == ValueSource::File) {
            return origin.fileName;
        }
    }
    return {};
}

void EditorModel::settle(const ValueOrigin& origin) {
    // Values are unchanged, so update() is skipped; only the origins change and the pages are
    // told.
    setAllOrigins(origin);
    emit changed();
}

DecodingGeometry EditorModel::decodingGeometry() const {
    DecodingGeometry geometry;
    geometry.strokeMm = static_cast<double>(values_.strokeMm);
    // Turns outside 1..INT_MAX (0, negative, or too large for int) become 0. The stroke, by
    // contrast, is passed on unchecked, unlike working_.
    geometry.turns = values_.turns >= 1 && values_.turns <= std::numeric_limits<int>::max()
                         ? static_cast<int>(values_.turns)
                         : 0;
    geometry.sensorOnMotorAxis = !values_.sensorOnGearUnit;
    return geometry;
}

SwitchGridValues EditorModel::grid() const {
    // Built from the shown segment outputs and the current position states.
    return gridValues(shown_.segmentOutputs, states_);
}

QStringList EditorModel::refusals() const {
    QStringList texts;
    // Fields come first. Each held file problem whose first control belongs to the field appends
    // the file's origin in parentheses, e.g. "reason (origin)".
    for (const ValueField field : unusableFields(shown_)) {
        QString reason = unusableFieldText(field, shown_);
        for (const NotedFileProblem& noted : problems_) {
            if (noted.problem.held && valueFieldOf(noted.problem.controls.front()) == field) {
                reason += QStringLiteral(" (") + fileProblemOrigin(noted.problem, noted.fileName) +
                          QLatin1Char(')');
            }
        }
        texts << reason;
    }
    // A held value refuses by its field's own rule above; the others only by their mark.
    for (const NotedFileProblem& noted : problems_) {
        if (!noted.problem.held) {
            texts << fileProblemText(noted.problem, noted.fileName);
        }
    }
    return texts;
}

bool EditorModel::marked(PageControl control) const {
    return std::any_of(problems_.begin(), problems_.end(), [control](const NotedFileProblem& n) {
        return concerns(n.problem, control);
    });
}

void EditorModel::showReceived(ParameterBlock& block) {
    // Counts and states are read from the block only after receivedValues has had its turn with
    // it, so they match what it left there.
    values_ = receivedValues(block);
    counts_ = block.SwitchPositionCounts;
    states_ = block.SwitchPositionState;
    problems_.clear(); // the controller's values replace the file's
    setAllOrigins({ValueSource::Controller, {}});
    update();
}

void EditorModel::showFile(const ZdfContent& file, const QString& fileName, ParameterBlock& block) {
    values_ = loadedValues(file, block);
    counts_ = block.SwitchPositionCounts;
    states_ = block.SwitchPositionState;
    problems_.clear();
    // The problems are computed against the values just loaded, and each one is tagged with this
    // file's name for later refusal texts.
    for (FileProblem& problem : loadProblems(file, values_)) {
        problems_.push_back({std::move(problem), fileName});
    }
    setAllOrigins({ValueSource::File, fileName});
    update();
}

void EditorModel::setStroke(std::int64_t mm) {
    if (mm == values_.strokeMm) {
        return;
    }
    // working_ takes the new stroke in update() only if strokeUsable accepts it; until then
    // conversions keep the previous stroke.
    values_.strokeMm = mm;
    typed(PageControl::Stroke);
    update();
}

// Even when the bound gives the turns the model holds already, the pages hear of it: the edit
// that shows more than the bound takes the bound.
void EditorModel::setTurns(std::int64_t turns) {
    if (turns == values_.turns) {
        return;
    }
    // The raw turns are compared before bounding. With 6000 held, typing 7000 still passes the
    // check, stores the bound and emits changed, so the edit showing 7000 is corrected.
    values_.turns = turns > MaxTurns ? boundedTurns(turns) : turns;
    typed(PageControl::Turns);
    update();
}

void EditorModel::setClockwise(bool clockwise) {
    if (clockwise == values_.clockwise) {
        return;
    }
    values_.clockwise = clockwise;
    typed(PageControl::Direction);
    update();
}

void EditorModel::setExternalReference(bool on) {
    if (on == values_.externalReference) {
        return;
    }
    values_.externalReference = on;
    typed(PageControl::ExternalReference);
    QString& first = values_.switchPositionsMm[0];
    // Only a parsed negative position is reset: "-1" becomes "0", while text that is no number
    // stays. Its count is taken with the working geometry and the states are recomputed before
    // position 1 is marked typed, which drops its file problems.
    if (const std::optional<double> mm = editorDecimal(first); mm && *mm < 0) {
        first = QStringLiteral("0");
        counts_[switchPositionEntry(1)] = typedCounts(first, working_);
        updateSwitchPositionStates(counts_, states_);
        typed(PageControl::SwitchPosition1);
    }
    update();
}

void EditorModel::setHysteresis(const QString& mm) {
    if (mm == values_.hysteresisMm) {
        return;
    }
    values_.hysteresisMm = mm;
    typed(PageControl::Hysteresis);
    update();
}

void EditorModel::setSwitchPosition(int k, const QString& mm) {
    // k runs 1..8 and maps to index k-1. The count is converted with working_ so an unusable typed
    // stroke does not disturb it, and the states are recomputed only after the new count is in
    // place.
    QString& text = values_.switchPositionsMm[static_cast<std::size_t>(k - 1)];
    if (mm == text) {
        return;
    }
    text = mm;
    counts_[switchPositionEntry(k)] = typedCounts(mm, working_);
    updateSwitchPositionStates(counts_, states_);
    typed(switchPositionControl(k));
    update();
}

void EditorModel::setSegmentOutput(int segment, int output, bool on) {
    std::uint8_t& outputs = values_.segmentOutputs[static_cast<std::size_t>(segment - 1)];
    // Output n is bit n-1. For example, outputs 0x01 with output 3 switched on gives 0x05;
    // switching on an output already on returns without touching the origin.
    const auto bit = static_cast<std::uint8_t>(1U << (output - 1));
    const auto next = static_cast<std::uint8_t>(on ? outputs | bit : outputs & ~bit);
    if (next == outputs) {
        return;
    }
    outputs = next;
    typed(segmentControl(segment));
    update();
}

void EditorModel::setDigitalOutput4(int item) {
    if (item == values_.digitalOutput4) {
        return;
    }
    values_.digitalOutput4 = item;
    typed(PageControl::DigitalOutput4);
    update();
}

void EditorModel::setImpulses(int item) {
    if (item == values_.impulses) {
        return;
    }
    values_.impulses = item;
    typed(PageControl::Impulses);
    update();
}

void EditorModel::setAnalogFunction(int item) {
    if (item == values_.analogFunction) {
        return;
    }
    values_.analogFunction = item;
    typed(PageControl::AnalogFunction);
    update();
}

// The ends are compared as shown: a bar drawn within a shorter stroke reports its clamped
// position, which is no change of the value.
void EditorModel::setAnalogMin(int mm) {
    // Stroke 100 with a stored minimum of 150 shows 100; a bar reporting 100 returns here and
    // keeps 150. A dragged maximum is only followed, so any file problem on AnalogMax remains.
    if (mm == shown_.analogMinMm) {
        return;
    }
    values_.analogMinMm = mm;
    if (shown_.analogMaxMm < mm) {
        values_.analogMaxMm = mm;
        followed(PageControl::AnalogMax);
    }
    typed(PageControl::AnalogMin);
    update();
}

void EditorModel::setAnalogMax(int mm) {
    if (mm == shown_.analogMaxMm) {
        return;
    }
    values_.analogMaxMm = mm;
    // Mirror of setAnalogMin: compared against the clamped shown ends, with the minimum pulled
    // down to mm.
    if (mm < shown_.analogMinMm) {
        values_.analogMinMm = mm;
        followed(PageControl::AnalogMin);
    }
    typed(PageControl::AnalogMax);
    update();
}

void EditorModel::setThrustOverload(bool on) {
    if (on == values_.thrustOverload) {
        return;
    }
    values_.thrustOverload = on;
    typed(PageControl::ThrustOverload);
    update();
}

void EditorModel::setSensorOnGearUnit(bool gearUnit) {
    if (gearUnit == values_.sensorOnGearUnit) {
        return;
    }
    values_.sensorOnGearUnit = gearUnit;
    typed(PageControl::SensorPosition);
    update();
}

void EditorModel::setThrustLimitRpm(std::int32_t rpm) {
    if (rpm == values_.thrustLimitRpm) {
        return;
    }
    values_.thrustLimitRpm = rpm;
    typed(PageControl::ThrustLimit);
    // 120 rpm selects the gear unit and 200 the motor axis. The sensor change is followed rather
    // than typed, so its file problems stay.
    const bool gearUnit = rpm < GearUnitBelowRpm;
    if (gearUnit != values_.sensorOnGearUnit) {
        values_.sensorOnGearUnit = gearUnit;
        followed(PageControl::SensorPosition);
    }
    update();
}

void EditorModel::setRushInRetract(int tenths) {
    if (tenths == values_.rushInRetractTenths) {
        return;
    }
    values_.rushInRetractTenths = tenths;
    typed(PageControl::RushInRetract);
    update();
}

void EditorModel::setRushInExtend(int tenths) {
    if (tenths == values_.rushInExtendTenths) {
        return;
    }
    values_.rushInExtendTenths = tenths;
    typed(PageControl::RushInExtend);
    update();
}

void EditorModel::touched(PageControl control) {
    // Without a file problem on the control, nothing changes and no signal is sent.
    if (!marked(control)) {
        return;
    }
    typed(control);
    update();
}

void EditorModel::typed(PageControl control) {
    // The origin is set first, then every problem that names this control is removed, including
    // ones that also name other controls.
    followed(control);
    problems_.erase(std::remove_if(problems_.begin(), problems_.end(),
                                   [control](const NotedFileProblem& noted) {
                                       return concerns(noted.problem, control);
                                   }),
                    problems_.end());
}

void EditorModel::followed(PageControl control) {
    // Unlike typed(), this leaves file problems in place.
    origins_[static_cast<std::size_t>(control)] = {ValueSource::Typing, {}};
}

void EditorModel::setAllOrigins(const ValueOrigin& origin) {
    origins_.fill(origin);
}

void EditorModel::update() {
    // An unusable stroke or turns value leaves working_ at its previous usable value, which starts
    // at stroke 1000 and turns 100.
    if (strokeUsable(values_.strokeMm)) {
        working_.strokeMm = values_.strokeMm;
    }
    if (turnsUsable(values_.turns)) {
        working_.turns = values_.turns;
    }
    shown_ = values_;
    const auto withinStroke = [this](int mm) {
        // With a working stroke of 80 and a stored maximum of 120, the shown maximum is 80 while
        // values_ keeps 120. Negative ends show as 0.
        return static_cast<int>(std::clamp<std::int64_t>(mm, 0, working_.strokeMm));
    };
    shown_.analogMinMm = withinStroke(values_.analogMinMm);
    shown_.analogMaxMm = withinStroke(values_.analogMaxMm);

    // Sent only when the geometry differs from the last one signalled, and always before
    // changed().
    if (const DecodingGeometry geometry = decodingGeometry(); geometry != decoding_) {
        decoding_ = geometry;
        emit decodingGeometryChanged(geometry);
    }
    emit changed();
}

} // namespace zuvo
