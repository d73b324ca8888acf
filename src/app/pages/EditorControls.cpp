/*
 * Finds the editor pages' repeated controls among a window's children by their component names,
 * failing at once when one is missing, and holds small helpers for colouring edits and for showing
 * and reading combo boxes by item index.
 */
#include "app/pages/EditorControls.h"

#include "params/ComboIndex.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/TColor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <stdexcept>

namespace zuvo {

namespace {

// A missing child throws std::logic_error naming it, so a form without a control fails when the
// controls are first looked up rather than on later use.
template <typename T> T* named(const QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        throw std::logic_error("the form lacks " + name.toStdString());
    }
    return found;
}

} // namespace

EditorControls::EditorControls(const QWidget& window) {
    for (int k = 1; k <= 8; ++k) {
        switchPositions_[k - 1] = named<QLineEdit>(window, QStringLiteral("DOPos%1").arg(k));
    }
    for (int r = 1; r <= GridOutputs; ++r) {
        for (int c = 1; c <= GridSegments; ++c) {
            // The name joins the output and segment numbers: output 2 in segment 7 is "D27".
            grid_[r - 1][c - 1] =
                named<PictureToggleButton>(window, QStringLiteral("D%1%2").arg(r).arg(c));
        }
    }
}

void setEditColor(QLineEdit* edit, std::uint32_t color) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, tcolor(color));
    edit->setPalette(palette);
}

void showComboItem(QComboBox* box, int index) {
    // An index at or past the box's item count shows item 0.
    box->setCurrentIndex(index < box->count() ? index : 0);
}

// The box's own item texts and its current text are handed to comboItemIndex, which gives the
// index.
int comboIndex(const QComboBox* box, int limit) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return comboItemIndex(items, box->currentText(), limit);
}

} // namespace zuvo
