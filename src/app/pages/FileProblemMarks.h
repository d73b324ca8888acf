#pragma once
// Marks on the editor pages for the values of a parameter file that cannot be used as written:
// the controls that show such a value turn red, with the reason and the file's key as their
// tooltip (FieldTips), for as long as the editor model keeps the problem (until the user changes
// one of the values, or another file or a received block is shown).

#include "params/EditorModel.h"

#include <QPalette>
#include <QString>

#include <map>
#include <vector>

class QWidget;

namespace Ui {
class TForm1;
}

namespace zuvo {

struct EditorControls;
class FieldTips;

class FileProblemMarks {
public:
    FileProblemMarks(Ui::TForm1& ui, const EditorControls& controls, FieldTips& tips);

    // Marks the controls of `problems` and gives every control no longer marked back what it had
    // before it was marked.
    void show(const std::vector<NotedFileProblem>& problems);

private:
    struct Before {
        QPalette palette;
        bool autoFill = false;
    };

    std::vector<QWidget*> widgetsOf(PageControl control) const;
    void paint(QWidget* widget);

    Ui::TForm1& ui_;
    const EditorControls& controls_;
    FieldTips& tips_;
    std::vector<NotedFileProblem> shown_;
    std::map<QWidget*, Before> before_; // the marked widgets
};

} // namespace zuvo
