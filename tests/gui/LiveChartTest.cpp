// The Live Chart window against the simulated actuator: the positions of a known travel come out
// as the position trace, a silent controller leaves a gap, an exchange takes no samples and the
// chart goes on meanwhile, space pauses, and the shown span is exported as CSV and PNG (whole
// or not at all).

#include "app/live/LiveChart.h"
#include "SimulatedLink.h"
#include "app/AppStartup.h"
#include "app/ServiceMode.h"
#include "app/TForm1.h"
#include "app/Views.h"
#include "app/live/LiveChartWindow.h"
#include "device/StatusDecoding.h"
#include "widgets/LedIndicator.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zuvo;
using zuvo::test::runUntil;
using zuvo::test::SimulatedLink;

namespace {

// Built in declaration order, link comes before form and outlives it. SetUp starts the form
// through FormCreate with no arguments and waits up to 5000 ms for the AbLED1 lamp to be checked.
// It then collects prompts into messages and opens the chart through its menu action, so every
// test starts with a visible, active LiveChartWindow.
class LiveChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.parts().appStartup.FormCreate({});
        const auto* lamp = form.findChild<LedIndicator*>("AbLED1");
        ASSERT_TRUE(runUntil([&] { return lamp->isChecked(); }, 5000));
        // Messages are kept instead of shown, so the export test can check both that none came and
        // the wording of the one that does.
        form.prompts().message = [this](const QString& text) { messages << text; };
        form.findChild<QAction*>("LiveChart1")->trigger();
        window = form.findChild<LiveChartWindow*>("LiveChartWindow");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // Keys reach the window the user works in.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Space where the user's focus is in the chart window.
    void pressSpace() {
        // pressSpace waits until the pause button's caption changes, so each call covers one full
        // toggle; a Space that toggles nothing fails after 1000 ms.
        auto* pause = window->findChild<QPushButton*>("PauseChart");
        const QString before = pause->text();
        QWidget* focus = QApplication::focusWidget();
        // Space goes to the focused widget only if it sits in the chart window; otherwise it goes
        // to the window itself.
        QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window,
                        Qt::Key_Space);
        EXPECT_TRUE(runUntil([&] { return pause->text() != before; }, 1000));
    }

    // This is the sample record the tests compare against what the window draws and exports.
    const ChartHistory& history() { return form.parts().liveChart.history(); }

    // Moves the cylinder and waits until the chart holds a sample of the new place.
    bool travelTo(std::int32_t counts) {
        // travelTo returns false if, after 3000 ms, the newest sample still lacks the new count.
        link.sim.setPosition(counts);
        return runUntil(
            [&] {
                // The empty check comes first, so at() is never called on an empty history.
                return !history().empty() &&
                       history().at(history().size() - 1).positionCounts == counts;
            },
            3000);
    }

    // The position trace as drawn: the runs of the shown series, oldest first.
    std::vector<QList<QPointF>> positionRuns() {
        // The chart is redrawn first, so its series reflect the samples taken so far.
        window->redraw();
        std::vector<QList<QPointF>> runs;
        auto* view = window->findChild<QChartView*>("ChartPlot");
        for (QAbstractSeries* series : view->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            // Each visible, non-empty series named position_mm is one unbroken run, so a gap in
            // the samples shows up as one run more.
            if (line != nullptr && line->name() == "position_mm" && line->isVisible() &&
                line->count() > 0) {
                runs.push_back(line->points());
            }
        }
        // Runs are sorted by their first x, so runs[0] is the oldest; front() is defined because
        // empty series were skipped.
        std::sort(runs.begin(), runs.end(),
                  [](const auto& a, const auto& b) { return a.front().x() < b.front().x(); });
        return runs;
    }

    double mmOf(std::int32_t counts) {
        // Millimetres come from positionMm with the editor model's turns and stroke, so the
        // expectations follow whatever geometry the form holds.
        const DecodingGeometry geometry = form.editorModel().decodingGeometry();
        return positionMm(counts, geometry.turns, geometry.strokeMm);
    }

    SimulatedLink link{test::standingStill()};
    TForm1 form;
    LiveChartWindow* window = nullptr;
    QStringList messages;
};

TEST_F(LiveChartTest, AKnownTravelIsThePositionTraceAndASilenceIsAGap) {
    // The travel is 10240, 25600 and 41472 counts.
    const std::vector<std::int32_t> travel = {10 * 1024, 25 * 1024, 40 * 1024 + 512};
    for (std::int32_t counts : travel) {
        ASSERT_TRUE(travelTo(counts)) << counts;
    }
    std::vector<QList<QPointF>> runs = positionRuns();
    ASSERT_EQ(runs.size(), 1U);
    // Every place of the travel is drawn, in order, at its millimetres.
    auto from = runs[0].begin();
    for (std::int32_t counts : travel) {
        // Each search starts where the previous match was found, so the three places must appear
        // in this order, each within 1e-9 mm.
        from = std::find_if(from, runs[0].end(), [&](const QPointF& p) {
            return std::abs(p.y() - mmOf(counts)) < 1e-9;
        });
        EXPECT_NE(from, runs[0].end()) << counts;
    }

    sim::FaultConfig silent;
    silent.silent = true;
    link.sim.setFault(silent);
    // silentFrom is the time of the last sample before the controller falls silent.
    const double silentFrom = history().lastTime();
    const auto note = [this] { return form.findChild<QLabel*>("SilenceNote"); };
    // The label is looked up on every poll, because it may not exist until the silence is noticed.
    ASSERT_TRUE(runUntil([&] { return note() != nullptr && note()->isVisibleTo(&form); }, 5000));
    // The default FaultConfig ends the silence. The next wait needs samples more than 0.5 s past
    // silentFrom, which puts a clear gap in the history.
    link.sim.setFault({});
    ASSERT_TRUE(runUntil([&] { return history().lastTime() > silentFrom + 0.5; }, 5000));
    ASSERT_TRUE(travelTo(50 * 1024));

    runs = positionRuns();
    ASSERT_EQ(runs.size(), 2U) << "nothing is drawn across the silence";
    // The first run ends no later than silentFrom and the second starts after silentFrom + 0.5, so
    // no line crosses the silence.
    EXPECT_LE(runs[0].back().x(), silentFrom + 1e-9);
    EXPECT_GT(runs[1].front().x(), silentFrom + 0.5);
    EXPECT_DOUBLE_EQ(runs[1].back().y(), mmOf(50 * 1024));
    // The cursor reads nothing in the gap and the values on either side.
    EXPECT_FALSE(history().sampleAt((runs[0].back().x() + runs[1].front().x()) / 2));
    EXPECT_TRUE(cursorReadout(1, std::nullopt).endsWith("no reply"));
}

TEST_F(LiveChartTest, AnExchangeTakesNoSamplesAndTheChartGoesOn) {
    ASSERT_TRUE(travelTo(5 * 1024));
    {
        std::optional<Exchange> exchange = form.link().begin(QStringLiteral("chart test"));
        ASSERT_TRUE(exchange);
        // While the exchange is held, its own status request is answered within 2000 ms.
        ASSERT_TRUE(exchange->requestStatus(2000).value) << "a reply the exchange asked for";
        const std::size_t before = history().size();
        link.sim.setPosition(7 * 1024);
        // For 600 ms the actuator sits at 7168 counts, yet the history size must not change while
        // the exchange is open.
        test::runUntil([] { return false; }, 600);
        window->redraw(); // the window stays usable meanwhile
        pressSpace();
        EXPECT_EQ(window->findChild<QPushButton*>("PauseChart")->text(), "Resume");
        pressSpace();
        EXPECT_EQ(history().size(), before);
    }
    // The optional exchange has ended at the closing brace; only then does the chart take samples
    // again and reach 7168.
    ASSERT_TRUE(travelTo(7 * 1024));
    EXPECT_EQ(positionRuns().size(), 2U) << "the exchange is a gap";
}

TEST_F(LiveChartTest, TheRecordingViewsFasterRepliesAreChartedToo) {
    form.serviceMode().setOn(true);
    // With service mode on, a double-click on APos switches to the Recording view.
    QTest::mouseDClick(form.findChild<QWidget*>("APos"), Qt::LeftButton);
    ASSERT_EQ(form.views().current(), View::Recording);
    ASSERT_TRUE(travelTo(12 * 1024));
    ASSERT_TRUE(travelTo(13 * 1024));
    const std::vector<QList<QPointF>> runs = positionRuns();
    ASSERT_FALSE(runs.empty());
    EXPECT_DOUBLE_EQ(runs.back().back().y(), mmOf(13 * 1024));
}

TEST_F(LiveChartTest, SpacePausesTheShownSpanWhileSamplesGoOn) {
    ASSERT_TRUE(travelTo(3 * 1024));
    pressSpace();
    auto* pause = window->findChild<QPushButton*>("PauseChart");
    EXPECT_EQ(pause->text(), "Resume");
    const ChartRange shown = window->shownRange();
    const std::size_t before = history().size();
    ASSERT_TRUE(travelTo(6 * 1024));
    EXPECT_GT(history().size(), before);
    // While paused, the history grows but the shown range stays exactly as it was.
    EXPECT_EQ(window->shownRange(), shown);
    pressSpace();
    EXPECT_EQ(pause->text(), "Pause");
    // On resume, the range ends at the newest sample and spans ChartSpan::kDefaultSeconds.
    EXPECT_EQ(window->shownRange().toS, history().lastTime());
    EXPECT_DOUBLE_EQ(window->shownRange().toS - window->shownRange().fromS,
                     ChartSpan::kDefaultSeconds);
}

TEST_F(LiveChartTest, ExportsTheShownSpanWholeOrNotAtAll) {
    ASSERT_TRUE(travelTo(8 * 1024));
    ASSERT_TRUE(travelTo(9 * 1024));
    QTemporaryDir folder;
    QString chosen = folder.filePath("chart.csv");
    // The lambda captures chosen by reference, so reassigning chosen later sends the next export
    // to the new path.
    form.prompts().chooseFile = [&chosen](QFileDialog&) { return chosen; };
    window->findChild<QPushButton*>("ExportChartCsv")->click();
    QFile csv(chosen);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    const ChartRange range = window->shownRange();
    ASSERT_EQ(static_cast<std::size_t>(lines.size()),
              2 + history().samplesBetween(range.fromS, range.toS).size());
    EXPECT_TRUE(lines[0].startsWith("# ZUVO samples, format 1, start "));
    EXPECT_TRUE(lines[1].startsWith("time_s,position_mm,position_counts,"));
    // 9 × 1024 = 9216, the last place travelled to.
    EXPECT_TRUE(lines.last().contains(",9216,")) << lines.last().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    chosen = folder.filePath("chart.png");
    window->findChild<QPushButton*>("ExportChartPng")->click();
    QFile png(chosen);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A PNG file starts with the byte 0x89 followed by "PNG".
    EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));

    // A folder that is not there: a message says why, and no file appears.
    chosen = folder.filePath("missing/chart.csv");
    window->findChild<QPushButton*>("ExportChartCsv")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Cannot write " + chosen + ": "))
        << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
}

} // namespace
