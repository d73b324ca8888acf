/*
 * Draws the position over time into the recording view's picture while collecting the samples, and
 * clears or saves them from the view's buttons. Each sample reaches takeSample, where record_
 * turns it into two segments scaled to the panel, one for the difference and one for the position,
 * which are painted onto Image7's canvas. Clearing moves a non-empty record to last_, so the
 * report still has a recording to plot after Clear or Exit.
 */
#include "app/service/PositionRecording.h"

#include "app/WindowTitle.h"

#include "app/ServiceMode.h"
#include "app/Views.h"
#include "params/FileNumber.h"
#include "service/RecordingFile.h"
#include "ui_TForm1.h"
#include "widgets/TColor.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

namespace zuvo {

namespace {
constexpr std::uint32_t kDifferenceColour = 0xFF0000; // blue
} // namespace

PositionRecording::PositionRecording(Ui::TForm1& ui, QWidget& window, const WindowTitle& title,
                                     Views& views, ServiceMode& serviceMode)
    : ui_(ui), window_(window), title_(title), views_(views), serviceMode_(serviceMode) {
    QObject::connect(ui.APos, &ClickLabel::doubleClicked, &window_, [this] { enter(); });
    QObject::connect(ui.Button6, &QPushButton::clicked, &window_, [this] { Button6Click(); });
    QObject::connect(ui.Button8, &QPushButton::clicked, &window_, [this] { Button8Click(); });
    QObject::connect(ui.Button7, &QPushButton::clicked, &window_, [this] { Button7Click(); });
    QObject::connect(ui.Button9, &QPushButton::clicked, &window_, [this] { Button9Click(); });
    clearChart(); // a white, empty picture from the start
}

bool PositionRecording::isRecording() const {
    return recording_ && views_.current() == View::Recording;
}

// A panel of another size gets the picture copied to the top-left corner of a white one of its
// size. A panel grown from 400 to 500 pixels wide gains 100 white columns on the right, and a
// shrunk one loses its right and bottom edges. An empty size leaves the picture alone.
QImage& PositionRecording::chart() {
    QImage& canvas = ui_.Image7->canvas();
    const QSize size = ui_.Panel2->size();
    if (canvas.size() != size && !size.isEmpty()) {
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter(&grown).drawImage(0, 0, canvas);
        ui_.Image7->setPicture(grown);
    }
    return ui_.Image7->canvas();
}

void PositionRecording::clearChart() {
    chart().fill(Qt::white);
    ui_.Image7->update();
}

void PositionRecording::takeSample(std::int32_t positionCounts, double strokeFraction) {
    const QWidget& panel = *ui_.Panel2;
    const ChartScale scale{panel.width(), panel.height(), ui_.LMDSpinEdit1->value()};
    // The clock starts at the first sample after a clear, so sample times count from it.
    if (record_.count() == 0) {
        clock_.start();
    }
    const auto traces = record_.take(positionCounts, strokeFraction, scale, clock_.elapsed());
    // take may give no segments for a sample, and nothing is drawn then.
    if (!traces) {
        return;
    }
    QImage& canvas = chart();
    {
        QPainter painter(&canvas);
        painter.setPen(tcolor(kDifferenceColour));
        const TraceSegment& d = traces->difference;
        painter.drawLine(d.x1, d.y1, d.x2, d.y2);
        painter.setPen(tcolor(tc::Red));
        const TraceSegment& p = traces->position;
        painter.drawLine(p.x1, p.y1, p.x2, p.y2);
    }
    // Only the column drawn needs repainting; repaints of many samples merge.
    const int x = traces->position.x2;
    ui_.Image7->update(x - 1, 0, 2, canvas.height());
}

void PositionRecording::enter() {
    if (!serviceMode_.isOn() || views_.locked()) {
        return;
    }
    // Service mode is switched off and its two indicators are hidden before the recording view is
    // shown.
    serviceMode_.setOn(false);
    ui_.AbValueInd1->hide();
    ui_.AbValueInd2->hide();
    views_.show(View::Recording);
    // The panel may have been resized since: the picture fills it, white where nothing is drawn.
    chart();
    ui_.Image7->update();
}

void PositionRecording::clearRecord() {
    // A Clear on an empty record keeps the earlier last recording instead of overwriting it with
    // nothing.
    if (record_.count() > 0) {
        last_ = record_;
    }
    record_.clear();
}

void PositionRecording::Button6Click() {
    clearRecord();
    clearChart();
}

void PositionRecording::Button8Click() {
    // Only a flag: isRecording also needs the recording view, and recording starts switched on.
    recording_ = !recording_;
    ui_.Button8->setText(recordButtonCaption(recording_));
}

void PositionRecording::Button7Click() {
    // Saved under the working directory, using the current time and the file decimal separator.
    const RecordingSave saved =
        saveRecording(QDir::currentPath(), QTime::currentTime(), record_, fileDecimalSeparator());
    if (saved.ok) {
        return;
    }
    // The samples stay, so the user can free the folder and save again.
    const QString text = QStringLiteral("The recording could not be saved as\n") + saved.path +
                         QStringLiteral("\n\n") + saved.error;
    if (showMessage_) {
        showMessage_(text);
    } else {
        QMessageBox::warning(&window_, title_.caption(), text);
    }
}

void PositionRecording::Button9Click() {
    clearRecord();
    clearChart();
    views_.show(View::Normal);
}

} // namespace zuvo
