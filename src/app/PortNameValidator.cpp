#include "app/PortNameValidator.h"

#include "app/TForm2.h"

#include <algorithm>

namespace zuvo {

namespace {

// The characters that name the number; what follows them is not read.
constexpr int kNumberAt = 3;
constexpr int kNumberLength = 2;

bool onlyDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

} // namespace

QValidator::State PortNameValidator::check(const QString& text) {
    if (!QStringLiteral("COM").startsWith(text.left(kNumberAt), Qt::CaseInsensitive)) {
        return Invalid;
    }
    const QString field = text.mid(kNumberAt, kNumberLength);
    const QString digits = field.trimmed();
    const bool fieldFull = field.size() == kNumberLength;
    if (!text.mid(kNumberAt + kNumberLength).trimmed().isEmpty()) {
        return Invalid;
    }
    if (digits.isEmpty()) {
        // "COM" or "COM ": the number is still to come.
        return fieldFull ? Invalid : Intermediate;
    }
    if (!onlyDigits(digits)) {
        return Invalid;
    }
    if (TForm2::parsePortChoice(text, 0).number > 0) {
        return Acceptable;
    }
    // "COM0" may still become "COM05".
    return fieldFull ? Invalid : Intermediate;
}

QValidator::State PortNameValidator::validate(QString& input, int&) const {
    return check(input);
}

} // namespace zuvo
