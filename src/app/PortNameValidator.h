#pragma once
// What the COM-port dialog's edit takes: "COM" (any case) and a port number of one or two digits
// that the dialog reads as it stands, blanks around the number allowed ("com3", "COM 3", "COM12 ").
// A text that could still become one while it is typed ("C", "COM", "COM0") is let through; the
// rest is refused as it is typed, so that no text is read as another port than it names (COM123
// would be COM12, COM 12 would be COM1).

#include <QValidator>

namespace zuvo {

class PortNameValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    static State check(const QString& text);
    State validate(QString& input, int& position) const override;
};

} // namespace zuvo
