// Tooltips of the window: a field shown red says why and what it takes, and says what it is
// again once it is no longer red; the number fields, the gauges and the sector strip say what
// they show.

#include "app/pages/FieldTips.h"
#include "ParameterFilesWindow.h"
#include "widgets/TColor.h"

#include <QSlider>

#include <functional>

using namespace zuvo;
using zuvo::test::Window;

namespace {

// Line edits are checked on the Base role, which is the field behind their text, and every other
// widget on the Window role. Only an exact match with tcolor(tc::Red) counts as red.
bool red(const QWidget* widget) {
    const QPalette::ColorRole role =
        qobject_cast<const QLineEdit*>(widget) != nullptr ? QPalette::Base : QPalette::Window;
    return widget->palette().color(role) == tcolor(tc::Red);
}

// The window is built in a point locale, so the tips print numbers such as "90000.00 mm" with a
// decimal point.
class FieldTipsTest : public test::ParameterFilesTest {
protected:
    // The ASSERT here returns only from load, not from the test that called it, so after a failed
    // load the case runs on and fails on its own checks.
    void load(const QByteArray& content) {
        ASSERT_TRUE(w.form.parts().parameterFiles.GetDataFromIni(put("set.ZDF", content)));
    }

    Window w{test::kPoint};
};

// Each case must show three things: the field is red with a tip that holds every expected part,
// the first part appears exactly once, and after the fix the tip equals the plain tip read before
// the field was broken.
TEST_F(FieldTipsTest, ARedFieldSaysWhyAndWhatItTakesUntilItIsFixed) {
    struct Case {
        const char* name;
        const char* field;
        std::function<void()> makeRed;
        std::vector<QString> says; // the tip holds each of these
        std::function<void()> fix;
    };
    // The returned closure keeps the field and text pointers, which are string literals, and
    // writes the text only when the case later calls it.
    const auto type = [this](const char* field, const char* text) {
        return [this, field, text] { w.edit(field)->setText(QString::fromLatin1(text)); };
    };
    // The last two cases make the field red by loading a file, so their tip must also name the
    // section, the key, the value as written and the file name set.ZDF.
    const Case cases[] = {
        {"stroke typed",
         "Laenge",
         type("Laenge", "0"),
         {"the stroke must be a whole number of 1..65535 mm"},
         type("Laenge", "500")},
        {"turns typed",
         "Turns",
         type("Turns", "0"),
         {"the turns must be a whole number of 1..6000"},
         type("Turns", "60")},
        {"hysteresis beyond its word",
         "Hysterese",
         type("Hysterese", "90000"),
         {"the hysteresis of 90000.00 mm is more counts than its word holds", "(at most ",
          " mm with this stroke and turns)"},
         type("Hysterese", "0.25")},
        {"switch position beyond the stroke",
         "DOPos1",
         type("DOPos1", "600"),
         {"switch position 1 (600.00 mm) lies beyond the stroke of 500 mm"},
         type("DOPos1", "100")},
        {"switch position negative",
         "DOPos1",
         type("DOPos1", "-2"),
         {"switch position 1 (-2.00 mm) must not be negative: -1 means not set"},
         type("DOPos1", "-1")},
        {"switch position below the one before",
         "DOPos3",
         type("DOPos3", "150"),
         {"switch position 3 (150.00 mm) lies below switch position 2 (200.00 mm)",
          "at least 200.00 mm"},
         type("DOPos3", "250")},
        {"file value held by an edit",
         "Laenge",
         [this] { load("[ZYLINDER]\nLENGTH=abc\n"); },
         {"the stroke must be a whole number of 1..65535 mm ([ZYLINDER] LENGTH=\"abc\" in "
          "set.ZDF)"},
         type("Laenge", "500")},
        {"file value a track bar cannot hold",
         "AnalogPos2",
         [this] { load("[ZYLINDER]\nLENGTH=500\n[POSITION]\nAnalog2=501\n"); },
         {"the analog maximum must be a whole number of 0..500 mm (the stroke)",
          "[POSITION] Analog2=\"501\" in set.ZDF"},
         [this] { w.control<QSlider>("AnalogPos2")->setValue(400); }},
    };
    // Each case starts from the example set again, so a fix made in one case cannot leave another
    // field red and a file loaded by one case is replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.enterExample(); // stroke 500, 60 turns, switch positions 100 and 200 mm
        QWidget* field = w.control<QWidget>(c.field);
        ASSERT_FALSE(red(field));
        // The plain tip is kept, because after the fix the same tip must come back unchanged.
        const QString plain = field->toolTip();
        EXPECT_FALSE(plain.isEmpty());

        // makeRed and fix are called only inside this loop, after enterExample, so the "type"
        // closures always act on a freshly reset page.
        c.makeRed();
        ASSERT_TRUE(red(field));
        const QString tip = field->toolTip();
        for (const QString& part : c.says) {
            EXPECT_TRUE(tip.contains(part)) << tip.toStdString();
        }
        // One reason is told once, also when a file's value breaks the page's own rule.
        EXPECT_EQ(tip.count(c.says.front()), 1) << tip.toStdString();

        c.fix();
        EXPECT_FALSE(red(field));
        EXPECT_EQ(field->toolTip(), plain);
    }
}

// The same rule text the pages use is what a refused send names.
TEST_F(FieldTipsTest, TheTipOfARedFieldIsTheRefusalOfTheSend) {
    w.enterExample();
    w.edit("Turns")->setText("0");
    // With only the turns red, the refusal of a send must be exactly that field's tip, so the page
    // and the send word a rule the same way.
    EXPECT_FALSE(w.form.parts().editorMapping.checkPages());
    EXPECT_EQ(w.form.parts().editorMapping.refusalText(), w.edit("Turns")->toolTip());
}

TEST_F(FieldTipsTest, NumberFieldsGaugesAndTheSectorStripSayWhatTheyShow) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"Laenge", "Stroke of the cylinder in mm: a whole number of 1..65535 mm"},
        {"Turns", "Sensor revolutions over the whole stroke: a whole number of 1..6000"},
        {"Hysterese", "Hysteresis of the switch points in mm"},
        {"DOPos1", "Switch position 1 in mm, two decimals: from 0 up to the stroke, -1 = not set"},
        {"DOPos8", "Switch position 8 in mm"},
        // Ranges that the control itself holds are read from it.
        {"AnlaufZ1", "Rush-in delay when retracting, in tenths of a second: 3..30"},
        {"Anlauf1", "Thrust-limit speed in RPM: 2..3600; below 150 RPM"},
        {"Kali_4mA", "4 mA), in steps: 0..1023"},
        {"AnalogPos1", "Analog output minimum"},
        {"Winkel", "Absolute sensor angle: 0..360\u00B0"},
        {"AbCompass1", "Reed state as an angle"},
        {"AbValueInd1", "Sensor revolutions"},
        {"AbValueInd2", "Turns counted by the reed switches"},
        {"ABSPos", "Position as a share of the stroke: 0..100 %"},
        {"AbGradient2", "Position along the stroke"},
        {"Image4", "Sector strip: the sensor angle from 0 (top) to 1023 counts (bottom)"},
    };
    // The check looks for a substring, so a tip may carry more text than the case lists; the
    // ranges in the table are checked as filled in.
    for (const auto& c : cases) {
        const QString tip = w.control<QWidget>(c.name)->toolTip();
        EXPECT_TRUE(tip.contains(QString::fromUtf8(c.says))) << c.name << ": " << tip.toStdString();
    }
    // Every control of the table is on the window and has its tip.
    for (const FieldTip& tip : fieldTipTable()) {
        // The table is looked up by object name, so a control renamed on the window fails here.
        const QWidget* control = w.form.findChild<QWidget*>(tip.objectName);
        ASSERT_NE(control, nullptr) << tip.objectName.toStdString();
        // A "%1" or "%2" left in a tip would mean a range that was never filled in from the
        // control.
        EXPECT_FALSE(control->toolTip().isEmpty()) << tip.objectName.toStdString();
        // No range left unfilled.
        EXPECT_FALSE(control->toolTip().contains(QLatin1String("%1")) ||
                     control->toolTip().contains(QLatin1String("%2")))
            << tip.objectName.toStdString();
    }
}

} // namespace
