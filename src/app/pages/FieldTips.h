#pragma once
// Tooltips of the window's fields and gauges: what each shows, its unit and range (a table of
// data), and for a field shown red the reasons it is red, in place of its plain tip until it is
// no longer red.

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

class QWidget;

namespace zuvo {

struct FieldTip {
    QString objectName;
    // %1 and %2 stand for the minimum and maximum of `rangeOf`.
    QString text;
    // The control whose "minimum" and "maximum" the text names; empty when it names none.
    QString rangeOf = {};
};

// Every plain tip, by the control's object name. The ranges come from the rules that refuse a
// value, or from the control that holds it.
const std::vector<FieldTip>& fieldTipTable();

class FieldTips {
public:
    // Gives every control of the table found among the window's children its plain tip.
    explicit FieldTips(QWidget& window);

    // Who turned a field red: a parameter file's value, or a rule of the page.
    enum class Source { File, Rule };

    // The reasons `source` has for showing `field` red; none when it does not. The field's
    // tooltip is every reason it has, or its plain tip when it has none.
    void setReasons(QWidget* field, Source source, const QStringList& reasons);

private:
    void show(QWidget* field);

    std::map<QWidget*, std::array<QStringList, 2>> reasons_;
    std::map<QWidget*, QString> plain_; // the fields with reasons: their tip before
};

} // namespace zuvo
