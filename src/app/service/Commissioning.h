#pragma once
// Zero position, analog output calibration, relay tests and test data.

#include "app/service/WriteFeedback.h"

class QWidget;
namespace Ui {
class TForm1;
}

namespace zuvo {

class EditorMapping;
class Link;
class PollCycle;

class Commissioning {
public:
    Commissioning(Ui::TForm1& ui, QWidget& window, Link& link, PollCycle& pollCycle,
                  EditorMapping& mapping);

    // "Set Zero Position": the compass angle and the direction as zero word. Polling resumes at
    // once; the status bar tells when the controller acknowledges.
    void LMDButton1Click();
    // The calibration track bars show their positions.
    void Kali_4mAChange();
    void Kali_10VChange();
    // "Set": both calibration points, each acknowledged; the second only after the first.
    void KalibrierungClick();
    // "Relais1"/"Relais2": the next poll tick sends the relay test instead of its poll; the
    // status bar tells when it went out and whether that poll was answered.
    void Button2Click();
    void Button3Click();
    // "Read/Reset - Testdata": the controller's text lines into the Test-Values memo.
    void Button10Click();

private:
    void askRelayTest(int selector, const QString& name);

    Ui::TForm1& ui_;
    QWidget& window_;
    Link& link_;
    PollCycle& pollCycle_;
    EditorMapping& mapping_;
    // What the zero position and the relay tests sent, and whether the controller took it.
    WriteFeedback feedback_;
};

} // namespace zuvo
