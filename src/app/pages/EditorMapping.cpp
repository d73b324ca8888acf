#include "app/pages/EditorMapping.h"

#include "params/ComboIndex.h"
#include "params/EditorModel.h"
#include "params/EditorText.h"
#include "params/ParameterBlock.h"
#include "params/StrokeAndTurns.h"
#include "params/SwitchGrid.h"
#include "widgets/MaskedEdit.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/TColor.h"

#include "ui_TForm1.h"

#include <QWidget>

namespace zuvo {

namespace {

// An integer edit's value as the model holds it: 0 when it holds no whole number, which is never
// usable.
std::int64_t integerOfEdit(const QLineEdit* edit) {
    return editorInteger(edit->text()).value_or(0);
}

} // namespace

EditorMapping::EditorMapping(Ui::TForm1& ui, QWidget& window, EditorModel& model,
                             ParameterBlock& params)
    : ui_(ui), window_(window), model_(model), params_(params), controls_(window),
      fieldTips_(window), fileMarks_(ui, controls_, fieldTips_) {
    // Stroke and turns are whole numbers; switch positions have two decimals and may be -1 (not
    // set); the hysteresis has two decimals and no sign. The form's "0,00" is written with the
    // desktop's separator.
    const QChar separator = systemDecimalSeparator();
    const auto twoDecimals = [separator](QLineEdit* edit, bool negative) {
        if (auto* masked = qobject_cast<MaskedEdit*>(edit)) {
            masked->setDecimals(2);
            masked->setNegative(negative);
        }
        edit->setText(shownDecimalText(neutralDecimalText(edit->text(), separator), separator));
    };
    for (int k = 1; k <= SwitchPositions; ++k) {
        twoDecimals(controls_.switchPosition(k), true);
    }
    twoDecimals(ui.Hysterese, false);

    QObject::connect(&model_, &EditorModel::changed, &window_, [this] { showModel(); });
    QObject::connect(ui.Laenge, &QLineEdit::textChanged, &window_, [this] { LaengeChange(); });
    QObject::connect(ui.Turns, &QLineEdit::textChanged, &window_, [this] { TurnsChange(); });
    // Only the counter-clockwise button is asked: while the two swap, both can be unchecked.
    QObject::connect(ui.BT, &QRadioButton::toggled, &window_,
                     [this](bool checked) { model_.setClockwise(!checked); });
    for (int r = 1; r <= GridOutputs; ++r) {
        for (int c = 1; c <= GridSegments; ++c) {
            PictureToggleButton* button = controls_.gridButton(r, c);
            // The greying is the model's too: a button set to another one takes the model's.
            QObject::connect(button, &PictureToggleButton::valueChanged, &window_,
                             [this, button, r, c](int value) {
                                 model_.setSegmentOutput(c, r, gridButtonOn(value));
                                 button->setValue(model_.grid()[r - 1][c - 1]);
                             });
        }
    }
    QObject::connect(ui.AnalogComboBox1, &QComboBox::currentIndexChanged, &window_, [this] {
        model_.setAnalogFunction(comboIndex(ui_.AnalogComboBox1, AnalogFunctionSearchLimit));
    });
    // A user's act that leaves the value as it is ends a file's mark on the control too.
    for (QRadioButton* button : {ui.TB, ui.BT}) {
        QObject::connect(button, &QRadioButton::clicked, &window_,
                         [this] { model_.touched(PageControl::Direction); });
    }
    QObject::connect(ui.AnalogComboBox1, &QComboBox::activated, &window_,
                     [this] { model_.touched(PageControl::AnalogFunction); });
    QObject::connect(ui.UpDown2, &UpDownSpinner::changing, &window_,
                     [this](bool* allow, int newValue, UpDownDirection direction) {
                         UpDown2ChangingEx(allow, newValue, direction);
                     });
    QObject::connect(ui.UpDown1, &UpDownSpinner::changing, &window_,
                     [this](bool* allow, int newValue, UpDownDirection direction) {
                         UpDown1ChangingEx(allow, newValue, direction);
                     });
    showModel();
}

std::optional<Geometry> EditorMapping::editedGeometry() const {
    return valuesGeometry(model_.values());
}

void EditorMapping::showModel() {
    Ui::TForm1& ui = ui_;
    const ParameterValues& values = model_.values();
    fileMarks_.show(model_.fileProblems());
    if (integerOfEdit(ui.Laenge) != values.strokeMm) {
        ui.Laenge->setText(QString::number(values.strokeMm));
    }
    if (integerOfEdit(ui.Turns) != values.turns) {
        ui.Turns->setText(QString::number(values.turns));
    }
    if (ui.BT->isChecked() == values.clockwise) {
        (values.clockwise ? ui.TB : ui.BT)->setChecked(true);
    }
    // An unusable stroke leaves the label at the last usable one.
    const QString strokeLabel = QString::number(workingGeometry().strokeMm) + QStringLiteral("mm");
    if (ui.LabelLaength->text() != strokeLabel) {
        ui.LabelLaength->setText(strokeLabel);
    }
    colourEdit(ui.Laenge, strokeUsable(values.strokeMm) ? QString() : strokeRuleText(),
               PageControl::Stroke);
    colourEdit(ui.Turns, turnsUsable(values.turns) ? QString() : turnsRuleText(),
               PageControl::Turns);
    GetVars();
}

bool EditorMapping::checkPages() {
    const ParameterValues& values = model_.values();
    refusals_ = model_.refusals();
    for (const ValueField field : unusableFields(values)) {
        if (switchPositionOf(field) != 0) {
            setEditColor(editOf(field), tc::Red);
            fieldTips_.setReasons(editOf(field), FieldTips::Source::Rule,
                                  {unusableFieldText(field, values)});
        }
    }
    return refusals_.isEmpty();
}

bool EditorMapping::SetVars() {
    return checkPages() && storeValues(model_.values(), params_);
}

QString EditorMapping::refusalText() const {
    return refusals_.join(QStringLiteral("; "));
}

QLineEdit* EditorMapping::editOf(ValueField field) const {
    switch (field) {
    case ValueField::Stroke:
        return ui_.Laenge;
    case ValueField::Turns:
        return ui_.Turns;
    case ValueField::Hysteresis:
        return ui_.Hysterese;
    default:
        return controls_.switchPosition(switchPositionOf(field));
    }
}

void EditorMapping::colourEdit(QLineEdit* edit, const QString& refusal, PageControl control) {
    setEditColor(edit, refusal.isEmpty() && !model_.marked(control) ? tc::White : tc::Red);
    fieldTips_.setReasons(edit, FieldTips::Source::Rule,
                          refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

void EditorMapping::GetVars() {
    const SwitchGridValues grid = model_.grid();
    for (int r = 1; r <= GridOutputs; ++r) {
        for (int c = 1; c <= GridSegments; ++c) {
            controls_.gridButton(r, c)->setValue(grid[r - 1][c - 1]);
        }
    }
    QComboBox* analog = ui_.AnalogComboBox1;
    if (comboIndex(analog, AnalogFunctionSearchLimit) != model_.values().analogFunction) {
        showComboItem(analog, model_.values().analogFunction);
    }
}

void EditorMapping::ShowReceivedBlock() {
    model_.showReceived(params_);
}

void EditorMapping::LaengeChange() {
    model_.setStroke(integerOfEdit(ui_.Laenge));
}

void EditorMapping::TurnsChange() {
    model_.setTurns(integerOfEdit(ui_.Turns));
}

void EditorMapping::UpDown2ChangingEx(bool*, int newValue, UpDownDirection) {
    const bool up = newValue > ui_.UpDown2->position();
    const std::int64_t stroke =
        editorInteger(ui_.Laenge->text()).value_or(workingGeometry().strokeMm);
    ui_.Laenge->setText(QString::number(strokeAfterSpin(stroke, up)));
}

// The spinner is bound to the edit but would step within its own wider range; the edit is set
// here with the turns' own bounds and the spinner's step is declined so it cannot overwrite it.
void EditorMapping::UpDown1ChangingEx(bool* allowChange, int newValue, UpDownDirection) {
    const bool up = newValue > ui_.UpDown1->position();
    const std::int64_t turns = editorInteger(ui_.Turns->text()).value_or(workingGeometry().turns);
    const std::int64_t next = turnsAfterSpin(turns, up);
    *allowChange = false;
    ui_.Turns->setText(QString::number(next));
    ui_.UpDown1->setPosition(static_cast<int>(next));
}

} // namespace zuvo
