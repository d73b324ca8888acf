/*
 * Works out where a window's frame goes so it lies on its screen's available area, and moves the
 * window there. keptStart settles one direction. keptTopLeft applies it to both directions, and
 * centredTopLeft centres the frame before doing the same. When no screen is known the area is
 * empty: centreOnScreen then leaves the window where it is, and keepOnScreen moves it to the
 * wanted point unchanged.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zuvo {

namespace {

// One direction: `start` of a length `length` on the stretch from `first` of length `room`.
int keptStart(int start, int length, int first, int room) {
    // A frame as long as the room or longer starts at the area's edge. For example, length 1200 in
    // a room of 1000 from 0 gives 0.
    if (length >= room) {
        return first;
    }
    // Otherwise the start is clamped to the range first..first+room-length. For example, start 900
    // with length 300 in a room of 1000 from 0 gives 700.
    return std::clamp(start, first, first + room - length);
}

QRect availableAreaOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QPoint keptTopLeft(const QRect& wanted, const QRect& available) {
    return {keptStart(wanted.left(), wanted.width(), available.left(), available.width()),
            keptStart(wanted.top(), wanted.height(), available.top(), available.height())};
}

QPoint centredTopLeft(const QSize& frame, const QRect& available) {
    const QPoint centred(available.left() + (available.width() - frame.width()) / 2,
                         available.top() + (available.height() - frame.height()) / 2);
    return keptTopLeft(QRect(centred, frame), available);
}

void centreOnScreen(QWidget& window) {
    const QRect available = availableAreaOf(window);
    if (!available.isEmpty()) {
        window.move(centredTopLeft(window.frameGeometry().size(), available));
    }
}

void keepOnScreen(QWidget& window, const QPoint& wanted) {
    const QRect available = availableAreaOf(window);
    window.move(available.isEmpty()
                    ? wanted
                    : keptTopLeft(QRect(wanted, window.frameGeometry().size()), available));
}

} // namespace zuvo
