/*
 * Holds the stroke and turns limits: the range checks, the rule texts for the user, the spinner
 * steps and the cap on typed turns.
 */
#include "params/StrokeAndTurns.h"

#include "params/UnitConversions.h"

#include <algorithm>

namespace zuvo {

bool strokeUsable(std::int64_t strokeMm) {
    return strokeMm >= 1 && strokeMm <= MaxStrokeMm;
}

bool turnsUsable(std::int64_t turns) {
    return turns >= 1 && turns <= MaxTurns;
}

QString strokeRangeText() {
    return QStringLiteral("a whole number of 1..%1 mm").arg(MaxStrokeMm);
}

QString turnsRangeText() {
    return QStringLiteral("a whole number of 1..%1").arg(MaxTurns);
}

QString strokeRuleText() {
    return QStringLiteral("the stroke must be ") + strokeRangeText();
}

QString turnsRuleText() {
    return QStringLiteral("the turns must be ") + turnsRangeText();
}

// Clamped after the step: 150 down gives max(50, 100) = 100, and 9950 up gives min(10050, 10000) =
// 10000.
std::int64_t strokeAfterSpin(std::int64_t strokeMm, bool up) {
    if (up) {
        return std::min(strokeMm + StrokeStepMm, MaxSpunStrokeMm);
    }
    return std::max(strokeMm - StrokeStepMm, MinSpunStrokeMm);
}

std::int64_t turnsAfterSpin(std::int64_t turns, bool up) {
    // Turns step by one, so 5 stepped down stays 5.
    return up ? std::min(turns + 1, MaxTurns) : std::max(turns - 1, MinSpunTurns);
}

std::int64_t boundedTurns(std::int64_t turns) {
    return std::min(turns, MaxTurns);
}

} // namespace zuvo
