/*
 * Keeps the window's title and modified mark in step with the editor model. The title present at
 * construction becomes the caption, and each model change or new caption rebuilds both through
 * show().
 */
#include "app/WindowTitle.h"

#include "params/EditorModel.h"

#include <QWidget>

namespace zuvo {

WindowTitle::WindowTitle(QWidget& window, const EditorModel& model)
    : window_(window), model_(model), caption_(window.windowTitle()) {
    connect(&model, &EditorModel::changed, this, [this] { show(); });
    show();
}

void WindowTitle::setCaption(const QString& caption) {
    caption_ = caption;
    show();
}

QString WindowTitle::text(const QString& caption, const QString& fileName) {
    QString shown = caption;
    if (!fileName.isEmpty()) {
        shown += QStringLiteral(" - ") + fileName;
    }
    // Qt shows the modified mark in place of "[*]" while setWindowModified is on, and hides it
    // otherwise.
    return shown + QStringLiteral("[*]");
}

void WindowTitle::show() {
    window_.setWindowTitle(text(caption_, model_.fileName()));
    window_.setWindowModified(model_.edited());
}

} // namespace zuvo
