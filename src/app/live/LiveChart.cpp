/*
 * Adds the Live Chart menu item and feeds the chart history from the link's status replies,
 * stamping each reply with the sample clock's seconds. The start of an exchange and a silence
 * turning stale both mark a gap in the history. The chart window is made on first use, as a child
 * of the main window, and it is told of new samples only once it exists.
 */
#include "app/live/LiveChart.h"

#include "app/UserPrompts.h"
#include "app/live/LiveChartWindow.h"
#include "app/live/SilenceDisplay.h"
#include "session/Link.h"
#include "ui_TForm1.h"

#include <QAction>
#include <QMenu>

namespace zuvo {

LiveChart::LiveChart(Ui::TForm1& ui, QWidget& window, Link& link, SilenceDisplay& silence,
                     UserPrompts& prompts)
    : window_(window), link_(link), prompts_(prompts) {
    action_ = ui.Values1->addAction(QStringLiteral("&Live Chart..."));
    action_->setObjectName(QStringLiteral("LiveChart1"));
    QObject::connect(action_, &QAction::triggered, &window_, [this] { LiveChartClick(); });
    QObject::connect(&link, &Link::statusReceived, &window_,
                     [this](const LiveStatus& status) { statusReceived(status); });
    // Nothing comes while an exchange holds the link or the controller is silent: a gap.
    QObject::connect(&link, &Link::exchangeStarted, &window_, [this] { history_.markGap(); });
    QObject::connect(&silence, &SilenceDisplay::staleChanged, &window_, [this](bool stale) {
        if (stale) {
            history_.markGap();
        }
    });
}

LiveChart::~LiveChart() = default;

void LiveChart::LiveChartClick() {
    if (chartWindow_ == nullptr) {
        chartWindow_ = new LiveChartWindow(
            history_, [this](double timeS) { return wallTimeAt(timeS); }, prompts_, &window_);
    }
    chartWindow_->show();
    chartWindow_->raise();
    chartWindow_->activateWindow();
}

void LiveChart::statusReceived(const LiveStatus& status) {
    // A reply an exchange asked for belongs to its command, not to the chart.
    if (link_.exchangeRunning()) {
        return;
    }
    takeSample(status, clock_.secondsNow());
}

void LiveChart::takeSample(const LiveStatus& status, double timeS) {
    // The window hears of a sample only when the history's add reports it was taken; the window
    // then redraws on its own timer.
    if (history_.add(chartSample(status, timeS)) && chartWindow_ != nullptr) {
        chartWindow_->samplesArrived();
    }
}

QDateTime LiveChart::wallTimeAt(double timeS) const {
    // Before the clock has started there is no start time, so times are counted from the current
    // time instead. For example, 2.5 s adds 2500 ms.
    const QDateTime start = clock_.started() ? clock_.start() : QDateTime::currentDateTime();
    return start.addMSecs(static_cast<qint64>(timeS * 1000.0));
}

} // namespace zuvo
