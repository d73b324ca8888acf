/*
 * Maps each PageControl to the widgets that show it and paints those widgets red, with the
 * problems' reasons in their tooltips. show gathers every widget that is marked now or named by
 * the new problems and repaints each one. paint works out a widget's reasons from shown_ alone, so
 * show must store the new problems before it paints. The palette and auto-fill a widget had before
 * its first mark are kept in before_ and restored when its last mark goes.
 */
#include "app/pages/FileProblemMarks.h"

#include "app/pages/EditorControls.h"
#include "app/pages/FieldTips.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/TColor.h"

#include "ui_TForm1.h"

#include <algorithm>

namespace zuvo {

FileProblemMarks::FileProblemMarks(Ui::TForm1& ui, const EditorControls& controls, FieldTips& tips)
    : ui_(ui), controls_(controls), tips_(tips) {}

std::vector<QWidget*> FileProblemMarks::widgetsOf(PageControl control) const {
    Ui::TForm1& ui = ui_;
    // A segment control marks its whole grid column: the buttons of every output in segment c.
    if (const int c = segmentOf(control)) {
        std::vector<QWidget*> column;
        for (int r = 1; r <= GridOutputs; ++r) {
            column.push_back(controls_.gridButton(r, c));
        }
        return column;
    }
    if (const int k = switchPositionOf(control)) {
        return {controls_.switchPosition(k)};
    }
    switch (control) {
    case PageControl::Stroke:
        return {ui.Laenge};
    case PageControl::Turns:
        return {ui.Turns};
    case PageControl::Direction:
        // The direction is shown by both radio buttons, so both turn red.
        return {ui.TB, ui.BT};
    case PageControl::Hysteresis:
        return {ui.Hysterese};
    case PageControl::AnalogFunction:
        return {ui.AnalogComboBox1};
    case PageControl::DigitalOutput4:
        return {ui.DIG4};
    case PageControl::Impulses:
        return {ui.ISpur};
    case PageControl::ExternalReference:
        return {ui.ExtRef};
    case PageControl::ThrustOverload:
        return {ui.AnlaufE};
    case PageControl::SensorPosition:
        return {ui.AnlaufS};
    case PageControl::RushInRetract:
        return {ui.AnlaufZ1};
    case PageControl::RushInExtend:
        return {ui.AnlaufZ2};
    case PageControl::ThrustLimit:
        return {ui.Anlauf1};
    case PageControl::AnalogMin:
        return {ui.AnalogPos1};
    case PageControl::AnalogMax:
        return {ui.AnalogPos2};
    // A control with no widget here is marked nowhere on these pages.
    default:
        return {};
    }
}

void FileProblemMarks::show(const std::vector<NotedFileProblem>& problems) {
    // The same problems as last time need no repaint.
    if (problems == shown_) {
        return;
    }
    std::vector<QWidget*> touched;
    // The widgets marked until now are repainted too, so one that no new problem names gets its
    // old look back.
    for (const auto& [widget, before] : before_) {
        touched.push_back(widget);
    }
    shown_ = problems;
    for (const NotedFileProblem& noted : shown_) {
        for (const PageControl control : noted.problem.controls) {
            const std::vector<QWidget*> widgets = widgetsOf(control);
            touched.insert(touched.end(), widgets.begin(), widgets.end());
        }
    }
    // Sorting and removing duplicates paints a widget only once, even when several problems or
    // controls name it.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (QWidget* widget : touched) {
        paint(widget);
    }
}

// A marked control gets a red background and the reasons of every mark on it as its tooltip; an
// unmarked one what it had before.
void FileProblemMarks::paint(QWidget* widget) {
    QStringList reasons;
    bool replaced = false;
    for (const NotedFileProblem& noted : shown_) {
        for (const PageControl control : noted.problem.controls) {
            const std::vector<QWidget*> widgets = widgetsOf(control);
            if (std::find(widgets.begin(), widgets.end(), widget) != widgets.end()) {
                reasons << fileProblemText(noted.problem, noted.fileName);
                replaced = replaced || !noted.problem.held;
                // One reason per problem: a problem with two controls that share this widget is
                // counted once.
                break;
            }
        }
    }
    // The extra line is added once, when any problem on the widget is not held.
    if (replaced) {
        reasons << QStringLiteral("The page does not show the file's value: set it to send or "
                                  "save the set.");
    }
    // An empty list clears the file's reasons, and FieldTips then falls back to the rule's reasons
    // or the plain tip.
    tips_.setReasons(widget, FieldTips::Source::File, reasons);
    const auto found = before_.find(widget);
    if (reasons.isEmpty()) {
        if (found != before_.end()) {
            widget->setPalette(found->second.palette);
            widget->setAutoFillBackground(found->second.autoFill);
            before_.erase(found);
        }
        return;
    }
    // Only the first mark saves the widget's look, so repainting a widget that is already marked
    // never stores the red palette as its look from before.
    if (found == before_.end()) {
        before_[widget] = {widget->palette(), widget->autoFillBackground()};
    }
    QPalette palette = widget->palette();
    const QColor red = tcolor(tc::Red);
    // Base, Button and Window are all set, so an edit, a button or a radio button shows red alike.
    // Auto-fill makes the widget paint its Window background.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
        palette.setColor(role, red);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace zuvo
