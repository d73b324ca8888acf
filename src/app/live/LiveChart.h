#pragma once
// "Values > Live Chart": keeps the last hour of status replies as chart samples and opens the
// chart window on them. The samples come from the replies the window receives anyway, so the
// chart adds nothing on the line. The time axis runs on the monotonic clock from the first
// reply and goes on across a reconnect; a silence (as SilenceDisplay tells it) and an exchange
// leave a gap, and no samples are taken while an exchange runs.

#include "device/ChartHistory.h"

#include <QDateTime>

class QAction;
class QWidget;
namespace Ui {
class TForm1;
}

namespace zuvo {

class Link;
class LiveChartWindow;
class SilenceDisplay;
struct LiveStatus;
struct UserPrompts;

class LiveChart {
public:
    LiveChart(Ui::TForm1& ui, QWidget& window, Link& link, SilenceDisplay& silence,
              UserPrompts& prompts);
    ~LiveChart();

    // The menu item: opens the chart window, or raises it.
    void LiveChartClick();

    const ChartHistory& history() const { return history_; }
    // The window once opened; nothing before.
    LiveChartWindow* chartWindow() const { return chartWindow_; }

    // A status reply on the chart's axis at `timeS`: for the bench, which feeds it directly.
    void takeSample(const LiveStatus& status, double timeS);

private:
    void statusReceived(const LiveStatus& status);
    QDateTime wallTimeAt(double timeS) const;

    QWidget& window_;
    Link& link_;
    UserPrompts& prompts_;
    ChartHistory history_;
    SampleClock clock_; // the chart's axis: seconds since the first reply
    QAction* action_ = nullptr;
    LiveChartWindow* chartWindow_ = nullptr;
};

} // namespace zuvo
