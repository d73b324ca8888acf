/*
 * Builds the main window and exposes its parameter block, its editor model and the editor pages'
 * controls to the tests, with the default locale switched to a chosen one for as long as the
 * object lives. The constructor saves the old default and the destructor puts it back, so one
 * test's locale does not leak into the next. The members are built in declaration order: previous_
 * is built first, then the window, then the block and model references into it, then ui, whose
 * lookups need the finished window.
 */
#pragma once
// The main window's editor pages in a chosen locale (the pages show and read numbers with its
// decimal separator).

#include "app/TForm1.h"
#include "app/pages/EditorMapping.h"
#include "widgets/PictureToggleButton.h"
#include "widgets/TColor.h"

#include "widgets/RadioGroup.h"
#include "widgets/UpDownSpinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace zuvo::test {

inline const QLocale kDecimalComma(QLocale::German, QLocale::Germany);
inline const QLocale kDecimalPoint(QLocale::English, QLocale::UnitedStates);

class EditorPages {
public:
    // The constructor body runs after every member, the window and ui included, has been built, so
    // only what the window does after construction sees the chosen default locale.
    explicit EditorPages(const QLocale& locale = kDecimalComma) : previous_(QLocale()) {
        QLocale::setDefault(locale);
    }
    // The destructor body runs before the members are destroyed, so the window is torn down under
    // the restored locale.
    ~EditorPages() { QLocale::setDefault(previous_); }
    // Copying is deleted so that exactly one object restores the saved locale.
    EditorPages(const EditorPages&) = delete;
    EditorPages& operator=(const EditorPages&) = delete;

    QLineEdit* switchPosition(int k) {
        return form.parts().editorMapping.controls().switchPosition(k);
    }
    PictureToggleButton* grid(int r, int c) {
        return form.parts().editorMapping.controls().gridButton(r, c);
    }
    static QColor background(const QLineEdit* edit) {
        // A line edit's own field is drawn in the Base role, so this is the colour the pages use
        // to mark it, for example red for an unusable stroke or turns value and white once it is
        // corrected.
        return edit->palette().color(QPalette::Base);
    }
    // Types the switch positions 1..8 in order.
    void setSwitchPositions(const QStringList& texts) {
        // The list must hold at least eight entries, because fewer would index past its end.
        for (int k = 1; k <= 8; ++k) {
            switchPosition(k)->setText(texts[k - 1]);
        }
    }

private:
    QLocale previous_;

public:
    TForm1 form;
    ParameterBlock& block = form.parts().params;
    EditorModel& model = form.editorModel();

    // The pages' controls by their component names.
    template <typename T> T* control(const char* name) {
        // A missing control records a non-fatal failure that names it, and null is still returned,
        // so the test goes on and fails on its first use of that control.
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    struct Controls {
        QLineEdit* Laenge;
        QLineEdit* Turns;
        UpDownSpinner* UpDown1;
        UpDownSpinner* UpDown2;
        QLabel* LabelLaength;
        QRadioButton* TB;
        QRadioButton* BT;
        QCheckBox* ExtRef;
        QLabel* P_EXT;
        QComboBox* AnalogComboBox1;
        QComboBox* DIG4;
        QComboBox* ISpur;
        RadioGroup* AnlaufE;
        RadioGroup* AnlaufS;
        QLineEdit* Anlauf1;
        UpDownSpinner* UpDown3;
        QSlider* AnlaufZ1;
        QSlider* AnlaufZ2;
        QLabel* Label19;
        QLabel* Label20;
        QLineEdit* Hysterese;
        QSlider* AnalogPos1;
        QSlider* AnalogPos2;
        QWidget* AnalogV;
        QLabel* L_LP;
        QLabel* L_UP;
    };
    // This lookup uses form, so it depends on form being declared, and therefore built, before ui.
    Controls ui{control<QLineEdit>("Laenge"),      control<QLineEdit>("Turns"),
                control<UpDownSpinner>("UpDown1"), control<UpDownSpinner>("UpDown2"),
                control<QLabel>("LabelLaength"),   control<QRadioButton>("TB"),
                control<QRadioButton>("BT"),       control<QCheckBox>("ExtRef"),
                control<QLabel>("P_EXT"),          control<QComboBox>("AnalogComboBox1"),
                control<QComboBox>("DIG4"),        control<QComboBox>("ISpur"),
                control<RadioGroup>("AnlaufE"),    control<RadioGroup>("AnlaufS"),
                control<QLineEdit>("Anlauf1"),     control<UpDownSpinner>("UpDown3"),
                control<QSlider>("AnlaufZ1"),      control<QSlider>("AnlaufZ2"),
                control<QLabel>("Label19"),        control<QLabel>("Label20"),
                control<QLineEdit>("Hysterese"),   control<QSlider>("AnalogPos1"),
                control<QSlider>("AnalogPos2"),    control<QWidget>("AnalogV"),
                control<QLabel>("L_LP"),           control<QLabel>("L_UP")};
};

} // namespace zuvo::test
