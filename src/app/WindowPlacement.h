#pragma once
// Where a window opens: wholly on the screen where it fits, and with its title bar and menus at
// the screen's top-left edge where it does not, so that it can always be moved and closed. One
// rule for the main window and every dialog that places itself.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zuvo {

// The top-left of a frame of size `frame` centred on `available` (the screen's area without
// panels and docks); along a direction in which it does not fit, the area's left or top edge.
QPoint centredTopLeft(const QSize& frame, const QRect& available);

// The top-left nearest to `wanted.topLeft()` at which the frame lies wholly on `available`;
// along a direction in which it does not fit, the area's left or top edge.
QPoint keptTopLeft(const QRect& wanted, const QRect& available);

// Moves `window` to the centre of its screen, by the rule above.
void centreOnScreen(QWidget& window);
// Moves `window` to `wanted` (its frame's top-left), or as near as its screen allows.
void keepOnScreen(QWidget& window, const QPoint& wanted);

} // namespace zuvo
