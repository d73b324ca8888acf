// Where a window opens on a screen's available area: centred where it fits, at the area's edge
// where it does not, on screens that do not start at 0,0.

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace zuvo;

namespace {

// Each expected corner comes from halving the spare room in whole pixels. For the 770 x 521 window
// on QRect(0, 27, 1920, 1053), x = (1920 - 770) / 2 = 575 and y = 27 + (1053 - 521) / 2 = 293.
// Where the spare room is odd, the half rounds down: 39.5 becomes 39 in the one-pixel-too-narrow
// case, and 279.5 becomes 279 on the second screen.
TEST(WindowPlacement, CentredWhereItFitsAtTheEdgeWhereNot) {
    struct Case {
        const char* screen;
        QSize frame;
        QRect available;
        QPoint topLeft;
    };
    const QSize window(770, 521);
    const Case cases[] = {
        {"1920x1080 with a top panel", window, QRect(0, 27, 1920, 1053), QPoint(575, 293)},
        {"exactly its size", window, QRect(0, 0, 770, 521), QPoint(0, 0)},
        {"one pixel too narrow", window, QRect(0, 0, 769, 600), QPoint(0, 39)},
        {"1024x768 at scale 2", window, QRect(0, 0, 512, 384), QPoint(0, 0)},
        {"too low only", window, QRect(0, 0, 1280, 400), QPoint(255, 0)},
        {"second screen, left dock", window, QRect(1990, 0, 1860, 1080), QPoint(2535, 279)},
        {"screen above the first", window, QRect(0, -900, 1440, 900), QPoint(335, -711)},
        {"small screen left of the first", window, QRect(-512, 20, 512, 364), QPoint(-512, 20)},
        {"dialog on a large screen", QSize(338, 340), QRect(0, 0, 1024, 768), QPoint(343, 214)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centredTopLeft(c.frame, c.available), c.topLeft) << c.screen;
    }
}

// Each axis is clamped on its own. Over the right edge, 421 + 338 = 759 exceeds 640, so x becomes
// 640 - 338 = 302 while y stays 180. Left of the area, the corner rises to the area's 0, 24.
// Larger than the area, the left and top edges win, giving 0, 0.
TEST(WindowPlacement, AWantedPlaceMovesOnlyAsFarAsTheScreenNeeds) {
    struct Case {
        const char* why;
        QRect wanted;
        QRect available;
        QPoint topLeft;
    };
    const QSize dialog(338, 340);
    const Case cases[] = {
        {"fits where it is", QRect(QPoint(421, 180), dialog), QRect(0, 0, 1024, 768),
         QPoint(421, 180)},
        {"over the right edge", QRect(QPoint(421, 180), dialog), QRect(0, 0, 640, 600),
         QPoint(302, 180)},
        {"over the bottom", QRect(QPoint(421, 180), dialog), QRect(0, 0, 1024, 400),
         QPoint(421, 60)},
        {"left of the area", QRect(QPoint(-50, 10), dialog), QRect(0, 24, 800, 600), QPoint(0, 24)},
        {"larger than the area", QRect(QPoint(421, 180), dialog), QRect(0, 0, 300, 300),
         QPoint(0, 0)},
        {"on a second screen", QRect(QPoint(421, 180), dialog), QRect(1920, 0, 1280, 1024),
         QPoint(1920, 180)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keptTopLeft(c.wanted, c.available), c.topLeft) << c.why;
    }
}

} // namespace
