/*
 * Draws a push-button bevel from the current style and, on top, one of the on/off pictures chosen
 * by an integer value, centred and shifted one pixel down and right while pressed. setValue
 * repaints and emits valueChanged only when the value really changes. A value outside the picture
 * list leaves the bare bevel.
 */
#include "widgets/PictureToggleButton.h"

#include "widgets/AssignIfChanged.h"
#include "widgets/OnOffPictures.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace zuvo {

PictureToggleButton::PictureToggleButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void PictureToggleButton::setValue(int value) {
    if (assignIfChanged(value_, value)) {
        update();
        emit valueChanged(value_);
    }
}

int PictureToggleButton::pictureIndex() const {
    const auto& pictures = onOffPictures();
    return value_ >= 0 && value_ < pictures.size() ? value_ : -1;
}

void PictureToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const int index = pictureIndex();
    if (index < 0) {
        return;
    }
    // Drawn for this screen, so that the letters stay sharp where a window pixel is several.
    const QImage& picture = onOffPicture(index, devicePixelRatioF());
    // deviceIndependentSize divides by the picture's ratio, so a 96×36 image drawn for ratio 2 is
    // still centred as 48×18 window pixels.
    const QSize size = picture.deviceIndependentSize().toSize();
    QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (isDown()) {
        at += QPoint(1, 1);
    }
    painter.drawImage(at, picture);
}

} // namespace zuvo
