#pragma once
// Zero position, analog output calibration, relay tests and test data.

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

    // "Set Zero Position": the compass angle and the direction as zero word; no acknowledge.
    void LMDButton1Click();
    // The calibration track bars show their positions.
    void Kali_4mAChange();
    void Kali_10VChange();
    // "Set": both calibration points, each acknowledged; the second only after the first.
    void KalibrierungClick();
    // "Relais1"/"Relais2": the next poll tick sends the relay test instead of its poll.
    void Button2Click();
    void Button3Click();
    // "Read/Reset - Testdata": the controller's text lines into the Test-Values memo.
    void Button10Click();

private:
    void askRelayTest(int selector);

    Ui::TForm1& ui_;
    QWidget& window_;
    Link& link_;
    PollCycle& pollCycle_;
    EditorMapping& mapping_;
};

} // namespace zuvo
