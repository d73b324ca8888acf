// The position recording view: entry from the position readout, the traces on the picture, the
// buttons, and the recording file in the working folder.

#include "app/TForm1.h"
#include "app/service/PositionRecording.h"
#include "widgets/ClickLabel.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zuvo;

namespace {

// Fixture that shows the form and waits until it is exposed, so that grabbed and painted pixels
// are real. It moves the working folder into a temporary one so saved WEG files land there, and it
// collects the recording's messages in a list instead of showing them.
class RecordingViewTest : public ::testing::Test {
protected:
    // previousFolder is taken before the body changes the working folder. The destructor restores
    // it and resets the default locale, which the locale tests change.
    RecordingViewTest() : previousFolder(QDir::currentPath()) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QDir::setCurrent(folder.path());
        recording().setMessageFn([this](const QString& text) { messages << text; });
    }
    ~RecordingViewTest() override {
        QDir::setCurrent(previousFolder);
        QLocale::setDefault(QLocale::c());
    }

    // Finds a child by object name. A missing one is recorded as a failure but still returned as
    // null, and callers dereference it directly.
    template <typename T = QWidget> T* child(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    PositionRecording& recording() { return form.parts().positionRecording; }

    // Service mode must be on first: without it the double-click leaves the normal view.
    void enterView() {
        form.serviceMode().setOn(true);
        QTest::mouseDClick(child<ClickLabel>("APos"), Qt::LeftButton);
        ASSERT_EQ(form.views().current(), View::Recording);
    }

    void click(const char* button) { child<QPushButton>(button)->click(); }

    const QImage& picture() { return child<PictureBox>("Image7")->picture(); }

    // Columns of the picture that hold anything but white.
    std::vector<int> drawnColumns() {
        const QImage& image = picture();
        std::vector<int> columns;
        // Scans each column from the top and stops at the first non-white pixel, so every drawn
        // column appears once, in ascending order.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y) != Qt::white) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // The one recording file in the working folder.
    QByteArray savedFile() {
        const QStringList files = QDir(folder.path()).entryList({"WEG*.txt"}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        // With no file, or with several, it returns an empty array, so the caller's comparison
        // fails as well.
        if (files.size() != 1) {
            return {};
        }
        EXPECT_TRUE(QRegularExpression("^WEG\\d{6}\\.txt$").match(files[0]).hasMatch());
        QFile file(folder.filePath(files[0]));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    const QString previousFolder;
    QTemporaryDir folder;
    TForm1 form;
    QStringList messages;
};

TEST_F(RecordingViewTest, DoubleClickOnThePositionOpensTheViewOnlyInServiceMode) {
    QTest::mouseDClick(child<ClickLabel>("APos"), Qt::LeftButton);
    EXPECT_EQ(form.views().current(), View::Normal);

    form.serviceMode().setOn(true);
    // Shown first, so its hiding below comes from entering the view and not from how it started.
    child("AbValueInd1")->show();
    QTest::mouseDClick(child<ClickLabel>("APos"), Qt::LeftButton);
    EXPECT_EQ(form.views().current(), View::Recording);
    // Entering the view switches service mode off. It also starts recording without any button
    // being pressed.
    EXPECT_FALSE(form.serviceMode().isOn());
    EXPECT_TRUE(child("AbValueInd1")->isHidden());
    EXPECT_TRUE(child("AbValueInd2")->isHidden());
    EXPECT_TRUE(child("PageControl1")->isHidden());
    EXPECT_TRUE(child("Panel1")->isHidden());
    EXPECT_FALSE(child("Panel3")->isHidden());
    EXPECT_TRUE(recording().isRecording());
}

TEST_F(RecordingViewTest, TheViewStartsAsAWhiteEmptyPictureOfThePanelsSize) {
    // The picture must already be white and sized to Panel2 before Button6 (Clear) has ever run.
    enterView(); // no "Clear" yet
    const QImage& image = picture();
    ASSERT_EQ(image.size(), child("Panel2")->size());
    EXPECT_TRUE(drawnColumns().empty());
    // What the window shows there is that picture, not the form behind it.
    const QImage shown = child("Panel2")->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 5), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(5, shown.height() - 5), QColor(Qt::white));
}

TEST_F(RecordingViewTest, OneColumnPerSampleAndSweepsDrawOverTheOldPicture) {
    enterView();
    click("Button6");
    const int width = child("Panel2")->width();
    const int height = child("Panel2")->height();
    // The first sample after Clear only sets the starting point at x = 0.
    recording().takeSample(0, 0.0);
    EXPECT_TRUE(drawnColumns().empty()) << "the first sample after Clear draws nothing";
    recording().takeSample(512, 0.5);
    EXPECT_EQ(drawnColumns(), (std::vector<int>{1, 2}));
    // Red from the bottom edge up to half the height, blue above the middle (the count grew).
    EXPECT_EQ(picture().pixelColor(2, height - height / 2), QColor(Qt::red));
    EXPECT_EQ(picture().pixelColor(2, height / 2 - 3), QColor(Qt::blue));

    // Samples 3 to width - 1 fill the sweep up to the right edge, so the next sample is number
    // width and wraps to x = 0.
    for (int n = 3; n < width; ++n) {
        recording().takeSample(512, 0.5);
    }
    const auto fullSweep = drawnColumns();
    recording().takeSample(0, 0.0); // sample W: x = 0, nothing drawn, a new sweep
    EXPECT_EQ(drawnColumns(), fullSweep);
    // 1024 counts reaches row 0 at column 1. Column width - 1 of the previous sweep keeps its red.
    recording().takeSample(1024, 1.0);
    EXPECT_EQ(picture().pixelColor(1, 0), QColor(Qt::red)) << "the full stroke at the top";
    EXPECT_EQ(picture().pixelColor(width - 1, height - height / 2), QColor(Qt::red))
        << "the old sweep stays";
}

TEST_F(RecordingViewTest, SavedTurnsUseTheSystemsDecimalSeparator) {
    struct Case {
        QLocale locale;
        const char* text;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "1.00  0.00\r\n1.50  0.50\r\n1.00  -0.50\r\n"},
        {QLocale(QLocale::German, QLocale::Germany), "1,00  0,00\r\n1,50  0,50\r\n1,00  -0,50\r\n"},
    };
    enterView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        // Clear before each case, so each file holds only that case's three samples.
        click("Button6");
        // The file follows the counts alone: 1024 counts is 1.00, 1536 is 1.50. The second column
        // is the change from the previous line: 0.00, then +0.50, then -0.50.
        for (const std::int32_t counts : {1024, 1536, 1024}) {
            recording().takeSample(counts, 0.0); // no turns known: the file still has them
        }
        click("Button7");
        EXPECT_EQ(savedFile(), QByteArray(c.text));
        EXPECT_TRUE(messages.isEmpty());
        // Removing the file lets savedFile find exactly one file in the next case.
        for (const QString& name : QDir(folder.path()).entryList({"WEG*.txt"})) {
            QFile::remove(folder.filePath(name));
        }
    }
}

TEST_F(RecordingViewTest, AfterTheWrapOnlyNewSamplesAreSaved) {
    enterView();
    // 20003 alternating samples. Only the last three (n = 20000, 20001 and 20002, giving 0, 1024
    // and 0) are saved. The first saved line shows a change of 0.00 even though the sample before
    // it was 1024.
    for (int n = 0; n < 20000 + 3; ++n) {
        recording().takeSample(n % 2 == 0 ? 0 : 1024, 0.0);
    }
    click("Button7");
    EXPECT_EQ(savedFile(), QByteArray("0.00  0.00\r\n1.00  1.00\r\n0.00  -1.00\r\n"));
}

TEST_F(RecordingViewTest, StopStartsAndStopsTheSamples) {
    enterView();
    // Button8 toggles recording, and its caption names the next action.
    click("Button8");
    EXPECT_EQ(child<QPushButton>("Button8")->text(), "START");
    EXPECT_FALSE(recording().isRecording());
    click("Button8");
    EXPECT_EQ(child<QPushButton>("Button8")->text(), "STOP");
    EXPECT_TRUE(recording().isRecording());
}

TEST_F(RecordingViewTest, FailedSaveTellsTheUserAndKeepsTheSamples) {
    enterView();
    click("Button6");
    recording().takeSample(2048, 0.0);
    {
        // The temporary folder is deleted when this scope ends, so the save fails.
        QTemporaryDir gone;
        QDir::setCurrent(gone.path());
    } // the working folder no longer exists
    click("Button7");
    ASSERT_EQ(messages.size(), 1);
    // The message names the WEG file.
    EXPECT_TRUE(messages[0].contains("WEG"));

    QDir::setCurrent(folder.path());
    // The sample survived the failed save and is written once the folder exists again.
    click("Button7");
    EXPECT_EQ(savedFile(), QByteArray("2.00  0.00\r\n"));
}

TEST_F(RecordingViewTest, ExitClearsAndReturnsToTheNormalView) {
    enterView();
    recording().takeSample(0, 0.0);
    recording().takeSample(1024, 0.5);
    ASSERT_FALSE(drawnColumns().empty());
    // Button9 leaves the view. It stops recording, clears both the picture and the record, and
    // keeps service mode off.
    click("Button9");
    EXPECT_EQ(form.views().current(), View::Normal);
    EXPECT_FALSE(form.serviceMode().isOn());
    EXPECT_FALSE(recording().isRecording());
    EXPECT_TRUE(drawnColumns().empty());
    EXPECT_EQ(recording().record().count(), 0);
}

} // namespace
