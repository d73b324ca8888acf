/*
 * Binds the digital-output page to the EditorModel: the switch-position edits, the hysteresis
 * edit, the output-4 and impulse boxes, the grid of toggle buttons and the position ruler. Each
 * edit writes its value through to the model and colours itself by the rule checks, with the
 * reasons in its field tips. Model changes run showModel, which rewrites only controls whose
 * neutral text or index differs and repaints the ruler when the positions or stroke changed. An
 * event filter lets any drag onto a switch-position edit drop the live position into it.
 */
#include "app/pages/DigitalOutputPage.h"

#include "app/pages/EditorMapping.h"
#include "params/ComboIndex.h"
#include "params/EditorModel.h"
#include "params/EditorText.h"
#include "params/SwitchGrid.h"
#include "params/SwitchRuler.h"
#include "service/MillimetreText.h"
#include "session/Link.h"
#include "widgets/PictureBox.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/TColor.h"

#include "ui_TForm1.h"

#include <QComboBox>
#include <QDropEvent>
#include <QPainter>

namespace zuvo {

namespace {

// Ticks run from the top of the ruler down to this row.
constexpr int kTickBottom = 17;

} // namespace

DigitalOutputPage::DigitalOutputPage(Ui::TForm1& ui, const Link& link, EditorModel& model,
                                     EditorMapping& mapping)
    : ui_(ui), link_(link), model_(model), mapping_(mapping) {
    const EditorControls& controls = mapping_.controls();
    // Rows and columns are counted from 1, as gridButton takes them.
    for (int r = 1; r <= GridOutputs; ++r) {
        for (int c = 1; c <= GridSegments; ++c) {
            PictureToggleButton* button = controls.gridButton(r, c);
            if (r == 1 && c == 1) {
                // D11 goes through the window's action, which toggles it like any other.
                connect(button, &QAbstractButton::clicked, ui_.Action1, &QAction::trigger);
                // Every trigger of Action1, from the button or from anywhere else, toggles that
                // first button.
                connect(ui_.Action1, &QAction::triggered, this,
                        [this, button] { Action1Execute(button); });
            } else {
                connect(button, &QAbstractButton::clicked, this,
                        [this, button] { Action1Execute(button); });
            }
        }
    }
    // Drops must be accepted and the events filtered here, or drags onto the edits would not reach
    // eventFilter.
    for (int k = 1; k <= 8; ++k) {
        QLineEdit* edit = controls.switchPosition(k);
        connect(edit, &QLineEdit::textChanged, this, [this, k] { DOPosChange(k); });
        edit->setAcceptDrops(true);
        edit->installEventFilter(this);
    }
    connect(ui.Hysterese, &QLineEdit::textChanged, this, [this] {
        // The model holds the hysteresis in its neutral decimal form, not as shown with the system
        // separator.
        model_.setHysteresis(neutralDecimalText(ui_.Hysterese->text(), systemDecimalSeparator()));
    });
    // comboIndex reads the box's index, bounded by the given search limit.
    connect(ui.DIG4, &QComboBox::currentIndexChanged, this,
            [this] { model_.setDigitalOutput4(comboIndex(ui_.DIG4, DigitalOutput4SearchLimit)); });
    connect(ui.ISpur, &QComboBox::currentIndexChanged, this,
            [this] { model_.setImpulses(comboIndex(ui_.ISpur, ImpulseSearchLimit)); });
    // Choosing the item a box shows already ends a file's mark on it too.
    connect(ui.DIG4, &QComboBox::activated, this,
            [this] { model_.touched(PageControl::DigitalOutput4); });
    connect(ui.ISpur, &QComboBox::activated, this,
            [this] { model_.touched(PageControl::Impulses); });
    // The ruler stays as the form has it until the model first changes.
    connect(&model_, &EditorModel::changed, this, [this] { showModel(); });
}

void DigitalOutputPage::showModel() {
    Ui::TForm1& ui = ui_;
    const ParameterValues& values = model_.values();
    const QChar separator = systemDecimalSeparator();
    const EditorControls& controls = mapping_.controls();
    // In order: each position's colour compares it with the one before as it is shown.
    for (int k = 1; k <= SwitchPositions; ++k) {
        QLineEdit* edit = controls.switchPosition(k);
        const QString& mm = values.switchPositionsMm[static_cast<std::size_t>(k - 1)];
        // The neutral forms are compared, so only a changed value is rewritten; the rewrite runs
        // DOPosChange, which stores the same value and colours the edit.
        if (neutralDecimalText(edit->text(), separator) != mm) {
            edit->setText(shownDecimalText(mm, separator));
        }
    }
    if (neutralDecimalText(ui.Hysterese->text(), separator) != values.hysteresisMm) {
        ui.Hysterese->setText(shownDecimalText(values.hysteresisMm, separator));
    }
    const bool hysteresisUsable =
        zuvo::hysteresisUsable(values.hysteresisMm, model_.workingGeometry());
    // The edit turns red when the hysteresis does not fit the working geometry or while a file's
    // mark is on it.
    setEditColor(ui.Hysterese,
                 hysteresisUsable && !model_.marked(PageControl::Hysteresis) ? tc::White : tc::Red);
    // An empty list clears the edit's rule reasons.
    mapping_.fieldTips().setReasons(
        ui.Hysterese, FieldTips::Source::Rule,
        hysteresisUsable
            ? QStringList()
            : QStringList{hysteresisRuleText(values.hysteresisMm, model_.workingGeometry())});
    if (comboIndex(ui.DIG4, DigitalOutput4SearchLimit) != values.digitalOutput4) {
        showComboItem(ui.DIG4, values.digitalOutput4);
    }
    if (comboIndex(ui.ISpur, ImpulseSearchLimit) != values.impulses) {
        showComboItem(ui.ISpur, values.impulses);
    }
    // The ruler is repainted when it was never drawn, or when the positions or the stroke differ
    // from those it was drawn with.
    if (!rulerStroke_ || values.switchPositionsMm != rulerPositions_ ||
        model_.workingGeometry().strokeMm != *rulerStroke_) {
        PaintL();
    }
}

void DigitalOutputPage::Action1Execute(PictureToggleButton* sender) {
    // The button takes the value that toggledGridButton gives for its current one.
    sender->setValue(toggledGridButton(sender->value()));
}

void DigitalOutputPage::DOPosChange(int k) {
    const EditorControls& controls = mapping_.controls();
    QLineEdit* edit = controls.switchPosition(k);
    // The model first: a file's mark on the edit comes off before the edit is coloured.
    model_.setSwitchPosition(k, neutralDecimalText(edit->text(), systemDecimalSeparator()));

    const QString text = edit->text();
    // Position 1 has no previous position, so its previous text is empty.
    const QString previous = k >= 2 ? controls.switchPosition(k - 1)->text() : QString();
    std::uint32_t color = tc::White;
    QString reason;
    const SwitchPositionCheck check = checkSwitchPosition(text, model_.workingGeometry());
    // The checks run in order: an unusable value is red, an unset one silver, and only a set value
    // is checked against the one before.
    if (!switchPositionUsable(check)) {
        color = tc::Red; // no number, negative but not -1, or beyond the stroke
        reason = switchPositionRuleText(k, text, model_.workingGeometry());
    } else if (check == SwitchPositionCheck::NotSet) {
        color = tc::Silver;
    } else if (k >= 2 && switchPositionBelowPrevious(text, previous)) {
        color = tc::Red;
        reason = switchPositionOrderText(k, text, previous);
    }
    setEditColor(edit, color);
    mapping_.fieldTips().setReasons(edit, FieldTips::Source::Rule,
                                    reason.isEmpty() ? QStringList() : QStringList{reason});
}

void DigitalOutputPage::DOPosDragDrop(int k) {
    // Setting the text runs DOPosChange, so the dropped position reaches the model and is coloured
    // like a typed one.
    mapping_.controls().switchPosition(k)->setText(
        millimetreText(link_.snapshot().state.PositionMm, systemDecimalSeparator()));
}

void DigitalOutputPage::PaintL() {
    PictureBox* ruler = ui_.Image2;
    QImage& canvas = ruler->canvas();
    // The whole canvas is cleared to silver before each repaint.
    canvas.fill(tcolor(tc::Silver));
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::black, 1));
    const ParameterValues& values = model_.values();
    const std::int64_t stroke = model_.workingGeometry().strokeMm;
    // The positions and stroke are stored for showModel's next comparison.
    rulerPositions_ = values.switchPositionsMm;
    rulerStroke_ = stroke;
    for (int k = 1; k <= SwitchPositions; ++k) {
        const std::optional<double> mm =
            editorDecimal(values.switchPositionsMm[static_cast<std::size_t>(k - 1)]);
        // A position with no number, or one that rulerTickX places nowhere, gets no tick; x is in
        // canvas pixels.
        const std::optional<int> x = mm ? rulerTickX(*mm, canvas.width(), stroke) : std::nullopt;
        if (x) {
            painter.drawLine(*x, 0, *x, kTickBottom);
        }
    }
    painter.end();
    // update only schedules the repaint of the widget.
    ruler->update();
}

bool DigitalOutputPage::eventFilter(QObject* watched, QEvent* event) {
    const EditorControls& controls = mapping_.controls();
    // Finds which switch-position edit the event belongs to.
    for (int k = 1; k <= 8; ++k) {
        if (watched != controls.switchPosition(k)) {
            continue;
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // Anything dragged may be dropped; the drop always takes the current position.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            DOPosDragDrop(k);
            return true;
        default:
            // Other events on the edits go on to the edit unfiltered.
            return false;
        }
    }
    // Objects other than the switch-position edits go to the base filter.
    return QObject::eventFilter(watched, event);
}

} // namespace zuvo
