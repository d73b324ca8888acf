// What the window says about the values on its pages: the title names the file they came from
// and marks edits that were neither sent nor saved, a save says where it went, and reading the
// controller's block asks before it throws edits away and says when no port can answer.

#include "ParameterFilesWindow.h"
#include "app/pages/ParameterFiles.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>

using namespace zuvo;
using zuvo::test::Window;

namespace {

QString status(Window& w) {
    return w.control<QStatusBar>("StatusBar1")->currentMessage();
}

class EditFeedback : public test::ParameterFilesTest {
protected:
    Window w;
};

TEST_F(EditFeedback, TheTitleNamesTheFileAndMarksEditsUntilTheyAreSaved) {
    const QString program = "ZUVO Setup Tool  V1.8.4";
    EXPECT_EQ(w.form.windowTitle(), program + "[*]");
    EXPECT_FALSE(w.form.isWindowModified());

    ASSERT_TRUE(w.form.parts().parameterFiles.GetDataFromIni(put("line2.ZDF", test::kExampleFile)));
    EXPECT_EQ(w.form.windowTitle(), program + " - line2.ZDF[*]");
    EXPECT_FALSE(w.form.isWindowModified());

    w.edit("Laenge")->setText("450");
    EXPECT_TRUE(w.form.isWindowModified());
    EXPECT_EQ(w.form.windowTitle(), program + " - line2.ZDF[*]");

    w.chosen = path("cylinder-7.ZDF");
    w.control<QAction>("Save1")->trigger();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_EQ(status(w), "Saved to " + QDir::toNativeSeparators(w.chosen));
    EXPECT_EQ(w.form.windowTitle(), program + " - cylinder-7.ZDF[*]");
    EXPECT_FALSE(w.form.isWindowModified());
}

TEST_F(EditFeedback, ReadingTheBlockAsksBeforeDiscardingEditsAndSaysWhenNoPortAnswers) {
    QPushButton* const read = w.control<QPushButton>("ReadParam");
    const auto asked = [this] { return w.form.link().snapshot().state.ParamReadPending; };

    // Nothing edited: no question. No port is chosen in this window: the status bar says so.
    read->click();
    EXPECT_TRUE(w.questions.isEmpty());
    EXPECT_TRUE(asked());
    EXPECT_EQ(status(w), " No port is chosen: choose one with Setup > COM-Port ");
    w.form.link().stopAskingForBlock();

    w.edit("Laenge")->setText("450");
    w.answerOk = false;
    read->click();
    ASSERT_EQ(w.questions.size(), 1);
    EXPECT_TRUE(w.questions[0].startsWith("Read Parameter-Block|")) << w.questions[0].toStdString();
    EXPECT_TRUE(w.questions[0].contains("neither sent nor saved"));
    EXPECT_FALSE(asked()) << "Cancel keeps the edits and reads nothing";
    EXPECT_EQ(w.edit("Laenge")->text(), "450");

    w.answerOk = true;
    read->click();
    EXPECT_EQ(w.questions.size(), 2);
    EXPECT_TRUE(asked());
}

} // namespace
