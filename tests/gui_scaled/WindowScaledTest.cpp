// The main window and its pictures at twice the size (QT_SCALE_FACTOR=2): where it opens on a
// screen it fits and on one it does not, its size, and pictures drawn at the screen's pixels.

#include "ScaledScreens.h"
#include "app/TForm1.h"
#include "widgets/PictureToggleButton.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zuvo;

namespace {

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

// Aligned 2×2 blocks whose four pixels are not all alike: none in a picture that was drawn at
// one pixel a window pixel and then doubled.
int finerBlocks(const QImage& image, const QRect& area) {
    int found = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            found += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                     image.pixel(x + 1, y + 1) != p;
        }
    }
    return found;
}

TEST(WindowAtTwiceTheSize, OpensWhollyOnTheScreenOrAtItsTopLeft) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), test::kScale);
    struct Case {
        const char* screen;
        QRect devicePixels;
        bool fits;
    };
    for (const Case& c :
         {Case{"large", test::kLargeScreen, true}, Case{"small", test::kSmallScreen, false}}) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = screenNamed(c.screen);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->geometry().size() * test::kScale, c.devicePixels.size());
        TForm1 form;
        form.move(screen->geometry().topLeft() + QPoint(5, 5));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(form.screen(), screen);
        // The design's size whatever the scale: the client area below the menu bar.
        EXPECT_EQ(form.width(), TForm1::kClientSize.width());
        EXPECT_EQ(form.height() - form.menuBar()->height(), TForm1::kClientSize.height());

        const QRect available = screen->availableGeometry();
        const QRect frame = form.frameGeometry();
        if (c.fits) {
            EXPECT_TRUE(available.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
            EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);
        } else {
            // Larger than the screen: its title bar and menus stay on it.
            EXPECT_EQ(frame.topLeft(), available.topLeft());
        }
    }
}

TEST(WindowAtTwiceTheSize, PicturesAreDrawnAtTheScreensPixels) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), test::kScale);
    EXPECT_EQ(shot.size(), form.size() * test::kScale);
    // For people to look at, beside the test executable.
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath("window-scale2.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();

    // The switch grid's "ON": letters with edges finer than a window pixel.
    PictureToggleButton button;
    button.setValue(1);
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const QImage on = button.grab().toImage();
    ASSERT_EQ(on.size(), button.size() * test::kScale);
    // The picture's 48×18 in the middle of the button, in device pixels.
    const QRect picture(QPoint((button.width() - 48) / 2, (button.height() - 18) / 2) * 2,
                        QSize(48, 18) * 2);
    EXPECT_GT(finerBlocks(on, picture), 0);
}

} // namespace
