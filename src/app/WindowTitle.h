#pragma once
// The main window's title: the controller's caption (or the program's name until one came), the
// file the editor's values came from, and Qt's modified mark while values were typed that were
// neither sent nor saved. Message boxes keep the caption alone.

#include <QObject>
#include <QString>

class QWidget;

namespace zuvo {

class EditorModel;

class WindowTitle : public QObject {
    Q_OBJECT

public:
    // The window's title as it stands is the caption until the controller sends one.
    WindowTitle(QWidget& window, const EditorModel& model);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

    // "<caption> - <file>[*]", without the file part when the values came from no file.
    static QString text(const QString& caption, const QString& fileName);

private:
    void show();

    QWidget& window_;
    const EditorModel& model_;
    QString caption_;
};

} // namespace zuvo
