#pragma once
// Reads the parameter block from the controller and sends it back word by word.

#include "app/UserPrompts.h"

#include <cstdint>

class QWidget;
namespace Ui {
class TForm1;
}

namespace zuvo {

class EditorMapping;
class EditorModel;
class Link;
struct ParameterBlock;
class PollCycle;
struct TransferResult;

class ParameterTransfer {
public:
    // Polling resumes at this interval after a send (after the Read button at the link's
    // Link::kBlockAskedPollMs).
    static constexpr int kAfterSendPollMs = 1500;

    ParameterTransfer(Ui::TForm1& ui, QWidget& window, Link& link, PollCycle& pollCycle,
                      EditorModel& model, EditorMapping& mapping, ParameterBlock& params,
                      UserPrompts& prompts);

    void SaveParamClick();
    void ReadParamClick();

    // Panel1's colour, the outcome of the last send: white once it started, red when it stopped
    // for lack of an acknowledge or the controller reported other words after it.
    void setPanel1Color(std::uint32_t color);
    // The status bar's count of the words through, as a send or a restore goes:
    // "Sending Parameter-Block... 12/36".
    void showProgress(int done, int total);
    // The status bar and Panel1 after a send or a restore.
    void showOutcome(const TransferResult& result);

private:
    Ui::TForm1& ui_;
    UserPrompts& prompts_;
    QWidget& window_;
    Link& link_;
    PollCycle& pollCycle_;
    EditorModel& model_;
    EditorMapping& mapping_;
    ParameterBlock& params_;
};

} // namespace zuvo
