/*
 * Binds the analog-output range bars, the thrust-limit RPM, the overload and sensor radio groups,
 * the rush-in sliders and the external-reference box to the EditorModel in both directions. Each
 * control's signal writes its value into the model and updates its own label or bar. The model's
 * changed signal runs showModel, which pushes values back and leaves a control alone when it
 * already matches, so the round trip settles. A second set of connections reports only user acts
 * to model_.touched.
 */
#include "app/pages/AnalogThrustPage.h"

#include "app/pages/EditorControls.h"
#include "params/AnalogRangeBar.h"
#include "params/EditorModel.h"
#include "params/EditorText.h"

#include "ui_TForm1.h"

#include <QSignalBlocker>
#include <QWidget>

#include <limits>

namespace zuvo {

namespace {

// Spinner steps for the thrust-limit RPM, chosen by the sensor position in AnlaufSClick.
constexpr int kMotorAxisRpmStep = 50;
constexpr int kGearUnitRpmStep = 1;

QString millimetreLabel(int mm) {
    return QString::number(mm) + QStringLiteral(" mm");
}

// The RPM edit's value where a 32-bit integer is wanted; 0 when it holds none or too large.
std::int32_t rpmOfEdit(const QLineEdit* edit) {
    // Text that is empty, not a number or outside the 32-bit range (e.g. 3000000000) gives 0,
    // never a wrapped value.
    const std::optional<std::int64_t> value = editorInteger(edit->text());
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*value);
}

} // namespace

AnalogThrustPage::AnalogThrustPage(Ui::TForm1& ui, QWidget& window, EditorModel& model)
    : ui_(ui), window_(window), model_(model) {
    // Slider values are millimetres; the model is set first, then the bar and label are drawn.
    QObject::connect(ui.AnalogPos1, &QSlider::valueChanged, &window_, [this](int mm) {
        model_.setAnalogMin(mm);
        AnalogPos1Change();
    });
    QObject::connect(ui.AnalogPos2, &QSlider::valueChanged, &window_, [this](int mm) {
        model_.setAnalogMax(mm);
        AnalogPos2Change();
    });
    QObject::connect(ui.Anlauf1, &QLineEdit::textChanged, &window_, [this] { Anlauf1Change(); });
    // Item 1 means the sensor sits at the gear unit; any other index means the motor axis.
    QObject::connect(ui.AnlaufS, &RadioGroup::itemIndexChanged, &window_, [this](int item) {
        model_.setSensorOnGearUnit(item == 1);
        AnlaufSClick();
    });
    QObject::connect(ui.AnlaufE, &RadioGroup::itemIndexChanged, &window_,
                     [this](int item) { model_.setThrustOverload(item == 1); });
    QObject::connect(ui.AnlaufZ1, &QSlider::valueChanged, &window_, [this](int tenths) {
        model_.setRushInRetract(tenths);
        AnlaufZ1Change();
    });
    QObject::connect(ui.AnlaufZ2, &QSlider::valueChanged, &window_, [this](int tenths) {
        model_.setRushInExtend(tenths);
        AnlaufZ2Change();
    });
    QObject::connect(ui.ExtRef, &QCheckBox::toggled, &window_, [this] { ExtRefClick(); });
    // A user's act on a control that leaves its value ends a file's mark on it too.
    const auto touches = [this](QWidget* widget, PageControl control) {
        // actionTriggered fires for a user's drag, click or key on the slider, not for setValue,
        // so showModel's own pushes never count as touches.
        if (auto* slider = qobject_cast<QSlider*>(widget)) {
            QObject::connect(slider, &QSlider::actionTriggered, &window_,
                             [this, control] { model_.touched(control); });
            return;
        }
        // For the radio groups, clicked fires even on the button already selected, so choosing the
        // shown value still ends the mark.
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            QObject::connect(button, &QAbstractButton::clicked, &window_,
                             [this, control] { model_.touched(control); });
        }
    };
    touches(ui.AnalogPos1, PageControl::AnalogMin);
    touches(ui.AnalogPos2, PageControl::AnalogMax);
    touches(ui.AnlaufZ1, PageControl::RushInRetract);
    touches(ui.AnlaufZ2, PageControl::RushInExtend);
    touches(ui.AnlaufE, PageControl::ThrustOverload);
    touches(ui.AnlaufS, PageControl::SensorPosition);
    QObject::connect(&model_, &EditorModel::changed, &window_, [this] { showModel(); });
}

void AnalogThrustPage::showModel() {
    Ui::TForm1& ui = ui_;
    const ParameterValues& values = model_.values();
    // The bars' range is the working stroke in whole millimetres.
    const int stroke = static_cast<int>(model_.workingGeometry().strokeMm);
    // The scale and both positions are taken before the changes below, to find out afterwards what
    // moved.
    const int scale = ui.AnalogPos2->maximum();
    const int minimum = ui.AnalogPos1->value();
    const int maximum = ui.AnalogPos2->value();
    {
        // A bar cut to a shorter range would report a position the model does not hold.
        const QSignalBlocker quiet1(ui.AnalogPos1);
        const QSignalBlocker quiet2(ui.AnalogPos2);
        ui.AnalogPos1->setMaximum(stroke);
        ui.AnalogPos2->setMaximum(stroke);
        // QSlider clamps to its range: with a stroke of 200 and a stored maximum of 250 the bar
        // shows 200 while the model keeps 250.
        ui.AnalogPos2->setValue(values.analogMaxMm);
        ui.AnalogPos1->setValue(values.analogMinMm);
    }
    // The blockers also silenced the labels and bar, so each moved position is redrawn here by
    // hand.
    if (ui.AnalogPos2->value() != maximum) {
        AnalogPos2Change();
    }
    if (ui.AnalogPos1->value() != minimum) {
        AnalogPos1Change();
    }
    // A changed scale alone moves the bar's geometry, even when neither position moved.
    if (scale != stroke) {
        drawRangeBar();
    }
    if (ui.ExtRef->isChecked() != values.externalReference) {
        // setChecked fires toggled, which would run ExtRefClick and write the same value back into
        // the model.
        ui.ExtRef->setChecked(values.externalReference);
    }
    ui.P_EXT->setVisible(values.externalReference);
    ui.AnlaufE->setItemIndex(values.thrustOverload ? 1 : 0);
    ui.AnlaufS->setItemIndex(values.sensorOnGearUnit ? 1 : 0);
    // QSlider emits valueChanged only on a real change, so an equal value here does not call back
    // into the model.
    ui.AnlaufZ1->setValue(values.rushInRetractTenths);
    ui.AnlaufZ2->setValue(values.rushInExtendTenths);
    // Compared by number, so text such as "0100" holding the model's 100 is left as typed.
    if (rpmOfEdit(ui.Anlauf1) != values.thrustLimitRpm) {
        ui.Anlauf1->setText(QString::number(values.thrustLimitRpm));
    }
    ui.UpDown3->setPosition(values.thrustLimitRpm);
}

void AnalogThrustPage::drawRangeBar() {
    Ui::TForm1& ui = ui_;
    const int minimum = ui.AnalogPos1->value();
    const int maximum = ui.AnalogPos2->value();
    const int scale = ui.AnalogPos2->maximum();
    // The bar keeps its x and width; its top comes from the maximum and its height from the range,
    // both against the scale.
    ui.AnalogV->setGeometry(ui.AnalogV->x(), analogBarTop(maximum, scale), ui.AnalogV->width(),
                            analogBarHeight(minimum, maximum, scale));
}

void AnalogThrustPage::AnalogPos1Change() {
    drawRangeBar();
    ui_.L_LP->setText(millimetreLabel(ui_.AnalogPos1->value()));
}

void AnalogThrustPage::AnalogPos2Change() {
    drawRangeBar();
    ui_.L_UP->setText(millimetreLabel(ui_.AnalogPos2->value()));
}

void AnalogThrustPage::Anlauf1Change() {
    model_.setThrustLimitRpm(rpmOfEdit(ui_.Anlauf1));
}

void AnalogThrustPage::AnlaufSClick() {
    // Index 0 (motor axis) steps by 50 RPM; any other index steps by 1.
    ui_.UpDown3->setIncrement(ui_.AnlaufS->itemIndex() == 0 ? kMotorAxisRpmStep : kGearUnitRpmStep);
}

void AnalogThrustPage::AnlaufZ1Change() {
    // The slider's tenths are shown with the label's digits and the system's decimal separator.
    ui_.Label19->setText(
        rushInDelayText(ui_.AnlaufZ1->value(), RushInRetractDigits, systemDecimalSeparator()));
}

void AnalogThrustPage::AnlaufZ2Change() {
    ui_.Label20->setText(
        rushInDelayText(ui_.AnlaufZ2->value(), RushInExtendDigits, systemDecimalSeparator()));
}

void AnalogThrustPage::ExtRefClick() {
    model_.setExternalReference(ui_.ExtRef->isChecked());
}

} // namespace zuvo
