#include "widgets/OnOffPictures.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zuvo {

namespace {

constexpr QSize kPictureSize{48, 18};

QImage drawPicture(const QString& text, const QColor& background, const QColor& ink, qreal ratio) {
    QImage picture(kPictureSize * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(background);
    QPainter painter(&picture);
    QFont font("Liberation Sans");
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(QPoint(0, 0), kPictureSize), Qt::AlignCenter, text);
    return picture;
}

QImage drawIndex(int index, qreal ratio) {
    return index == 0 ? drawPicture("OFF", QColor(192, 192, 192), QColor(255, 0, 0), ratio)
                      : drawPicture("ON", QColor(0, 160, 0), QColor(255, 255, 255), ratio);
}

} // namespace

const QList<QImage>& onOffPictures() {
    static const QList<QImage> pictures{drawIndex(0, 1.0), drawIndex(1, 1.0)};
    return pictures;
}

const QImage& onOffPicture(int index, qreal ratio) {
    // Ratios in hundredths: screens come with a few of them, so the cache stays small.
    const int hundredths = std::max(100, static_cast<int>(std::lround(ratio * 100)));
    if (hundredths == 100) {
        return onOffPictures()[index];
    }
    static std::map<std::pair<int, int>, QImage> drawn;
    const auto key = std::pair(index, hundredths);
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        it = drawn.emplace(key, drawIndex(index, hundredths / 100.0)).first;
    }
    return it->second;
}

} // namespace zuvo
