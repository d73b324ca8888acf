/*
 * Builds the table of plain tooltips once, gives them to the window's controls, and lays the
 * reasons for a red field over its plain tip. setReasons keeps one list of reasons per source for
 * each field, and show joins them into the tooltip. The plain tip is saved when a field first gets
 * a reason and put back when both sources have none left. reasons_ and plain_ always hold the same
 * fields.
 */
#include "app/pages/FieldTips.h"

#include "params/EditorModel.h"
#include "params/StrokeAndTurns.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace zuvo {

namespace {

// Entries with a rangeOf keep their %1 and %2 until plainText fills them from that control. The
// UpDown1 and UpDown2 texts are filled here and have no rangeOf. In the Anlauf1 entry,
// GearUnitBelowRpm is appended with QString::number rather than arg, so the only placeholders left
// are the two that UpDown3's range fills.
std::vector<FieldTip> makeTable() {
    std::vector<FieldTip> table = {
        // Cylinder Settings.
        {QStringLiteral("Laenge"),
         QStringLiteral("Stroke of the cylinder in mm: ") + strokeRangeText()},
        {QStringLiteral("UpDown2"), QStringLiteral("Stroke in steps of %1 mm, %2..%3 mm")
                                        .arg(StrokeStepMm)
                                        .arg(MinSpunStrokeMm)
                                        .arg(MaxSpunStrokeMm)},
        {QStringLiteral("Turns"),
         QStringLiteral("Sensor revolutions over the whole stroke: ") + turnsRangeText()},
        {QStringLiteral("UpDown1"),
         QStringLiteral("Turns one at a time, %1..%2").arg(MinSpunTurns).arg(MaxTurns)},
        // Digital Output Configuration.
        {QStringLiteral("Hysterese"),
         QStringLiteral("Hysteresis of the switch points in mm, two decimals: from 0 up to what "
                        "its word holds with this stroke and turns")},
        // Analog output and thrust overload.
        {QStringLiteral("AnalogPos1"),
         QStringLiteral("Analog output minimum: the position in whole mm where the output "
                        "range starts, from 0 up to the stroke")},
        {QStringLiteral("AnalogPos2"),
         QStringLiteral("Analog output maximum: the position in whole mm where the output "
                        "range ends, from the minimum up to the stroke")},
        {QStringLiteral("Anlauf1"),
         QStringLiteral("Thrust-limit speed in RPM: %1..%2; below ") +
             QString::number(GearUnitBelowRpm) +
             QStringLiteral(" RPM the sensor at the end of the gear unit is chosen"),
         QStringLiteral("UpDown3")},
        {QStringLiteral("UpDown3"), QStringLiteral("Thrust-limit speed in RPM: %1..%2"),
         QStringLiteral("UpDown3")},
        {QStringLiteral("AnlaufZ1"),
         QStringLiteral("Rush-in delay when retracting, in tenths of a second: %1..%2"),
         QStringLiteral("AnlaufZ1")},
        {QStringLiteral("AnlaufZ2"),
         QStringLiteral("Rush-in delay when extending, in tenths of a second: %1..%2"),
         QStringLiteral("AnlaufZ2")},
        {QStringLiteral("Kali_4mA"),
         QStringLiteral("Calibration of the analog output's lower point (4 mA), in steps: "
                        "%1..%2"),
         QStringLiteral("Kali_4mA")},
        {QStringLiteral("Kali_10V"),
         QStringLiteral("Calibration of the analog output's upper point (10 V), in steps: "
                        "%1..%2"),
         QStringLiteral("Kali_10V")},
        // Live display.
        {QStringLiteral("Winkel"),
         QStringLiteral("Absolute sensor angle: 0..360\u00B0, from 1024 counts per sensor "
                        "revolution")},
        {QStringLiteral("AbCompass1"),
         QStringLiteral("Reed state as an angle: the state number times 45\u00B0")},
        {QStringLiteral("AbValueInd1"),
         QStringLiteral("Sensor revolutions counted from the zero position")},
        {QStringLiteral("AbValueInd2"), QStringLiteral("Turns counted by the reed switches")},
        {QStringLiteral("ABSPos"), QStringLiteral("Position as a share of the stroke: 0..100 %")},
        {QStringLiteral("AbGradient1"), QStringLiteral("The cylinder")},
        {QStringLiteral("AbGradient2"),
         QStringLiteral("Position along the stroke, on the scale of the switch-position ruler "
                        "above")},
        {QStringLiteral("Image2"),
         QStringLiteral("Switch-position ruler: a tick at each switch position, 0 mm at the left, "
                        "the stroke at the right")},
        {QStringLiteral("Image4"),
         QStringLiteral("Sector strip: the sensor angle from 0 (top) to 1023 counts (bottom), 4 "
                        "counts a row. The left columns are reed 1, the right ones reed 2, "
                        "black where the switch is closed; the blue line is the angle now")},
        {QStringLiteral("Image6"),
         QStringLiteral("Marks of the sector check at the reed switch edges it compared")},
        {QStringLiteral("Image5"),
         QStringLiteral("A snapshot of the sector strip, to compare with the strip beside it")},
    };
    // The eight switch-position tips are appended after the list; arg(k) uses up their only
    // placeholder, so they need no rangeOf.
    for (int k = 1; k <= 8; ++k) {
        table.push_back({QStringLiteral("DOPos%1").arg(k),
                         QStringLiteral("Switch position %1 in mm, two decimals: from 0 up to the "
                                        "stroke, -1 = not set; the positions rise from 1 to 8")
                             .arg(k)});
    }
    return table;
}

// The table's text for `tip`, its range filled in from the window's control.
QString plainText(const QWidget& window, const FieldTip& tip) {
    // With no rangeOf, any %1 or %2 in the text is shown as written.
    if (tip.rangeOf.isEmpty()) {
        return tip.text;
    }
    // Any object type can hold the range. When it is not found, the text keeps its placeholders.
    const QObject* holder = window.findChild<QObject*>(tip.rangeOf);
    if (holder == nullptr) {
        return tip.text;
    }
    // The values are read through the Qt property system, and a missing property gives 0. For
    // example, a minimum of 10 and a maximum of 200 turn "%1..%2" into "10..200".
    return tip.text.arg(holder->property("minimum").toInt())
        .arg(holder->property("maximum").toInt());
}

} // namespace

const std::vector<FieldTip>& fieldTipTable() {
    // The function-local static builds the table on the first call only, and every later call
    // returns the same vector.
    static const std::vector<FieldTip> table = makeTable();
    return table;
}

FieldTips::FieldTips(QWidget& window) {
    for (const FieldTip& tip : fieldTipTable()) {
        // A table entry whose control the window lacks is skipped, and so is an object that is not
        // a widget.
        if (auto* control = window.findChild<QWidget*>(tip.objectName)) {
            control->setToolTip(plainText(window, tip));
        }
    }
}

void FieldTips::setReasons(QWidget* field, Source source, const QStringList& reasons) {
    if (field == nullptr) {
        return;
    }
    const auto found = reasons_.find(field);
    // A field with no reasons yet that is given an empty list is left alone, so its tooltip is
    // never saved as a plain tip. Otherwise its current tooltip is kept as the plain one before
    // show replaces it.
    if (found == reasons_.end()) {
        if (reasons.isEmpty()) {
            return;
        }
        plain_[field] = field->toolTip();
        reasons_[field][static_cast<std::size_t>(source)] = reasons;
    } else {
        // A known field takes the new list for this source even when it is empty; show decides
        // whether the field still has any reasons.
        found->second[static_cast<std::size_t>(source)] = reasons;
    }
    show(field);
}

void FieldTips::show(QWidget* field) {
    // The field is always in reasons_ here, because setReasons has just stored it, so operator[]
    // adds nothing.
    const std::array<QStringList, 2>& all = reasons_[field];
    const QStringList& fromFile = all[static_cast<std::size_t>(Source::File)];
    // The file's reasons come first, each shown once.
    QStringList lines = fromFile;
    lines.removeDuplicates();
    // A file's value that a page rule refuses too carries that rule's text with its origin.
    for (const QString& rule : all[static_cast<std::size_t>(Source::Rule)]) {
        // A file line that begins with the rule's text already carries that rule, so the rule is
        // not added a second time.
        const bool told =
            std::any_of(fromFile.begin(), fromFile.end(),
                        [&rule](const QString& line) { return line.startsWith(rule); });
        if (!told && !lines.contains(rule)) {
            lines << rule;
        }
    }
    // Each reason goes on its own line.
    if (!lines.isEmpty()) {
        field->setToolTip(lines.join(QLatin1Char('\n')));
        return;
    }
    // When neither source has a reason left, the plain tip comes back and the field is forgotten.
    // The next reason then saves its tip afresh.
    field->setToolTip(plain_[field]);
    plain_.erase(field);
    reasons_.erase(field);
}

} // namespace zuvo
