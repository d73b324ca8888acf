#pragma once
// The two 48×18 pictures of the output switch grid: index 0 "OFF" in red on grey, index 1 "ON"
// in green.

#include <QImage>
#include <QList>

namespace zuvo {

// Drawn once on first use, one image pixel a window pixel.
const QList<QImage>& onOffPictures();

// Picture `index` drawn for a screen with `ratio` device pixels to a window pixel: the same
// 48×18 in the window, with letters as sharp as the screen shows them. Drawn once a ratio.
const QImage& onOffPicture(int index, qreal ratio);

} // namespace zuvo
