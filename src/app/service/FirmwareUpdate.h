#pragma once
// Writes a firmware image to the controller's bootloader: FL at odd parity, then XMODEM-CRC
// blocks, each acknowledged, closed by EOT.

#include "records/RunRecord.h"
#include "service/UpdateRounds.h"
#include "session/FirmwareTransfer.h"
#include "session/Link.h"

#include <QString>

#include <functional>

class QWidget;
class QFileDialog;
namespace Ui {
class TForm1;
}

namespace zuvo {

class Link;
class PollCycle;
class Views;
class WindowTitle;

class FirmwareUpdate {
public:
    // How the procedure meets the user; tests replace them.
    struct Hooks {
        std::function<bool(const QString& text)> confirm; // OK pressed
        std::function<QString()> chooseFile;              // empty: cancelled
        std::function<void(const QString& text)> message;
    };

    FirmwareUpdate(Ui::TForm1& ui, QWidget& window, const WindowTitle& title, Link& link,
                   PollCycle& pollCycle, Views& views, QFileDialog& openDialog);

    // The menu item "Flash Update": the whole procedure, back in the normal view at its end.
    void FlashUpdate1Click();
    // "Cancel" in the update view.
    void Button5Click();

    bool isRunning() const { return running_; }

    // Members left empty keep the dialogs and message boxes.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setLimits(const UpdateLimits& limits) { limits_ = limits; }

private:
    // One way out: the steps of the procedure return here, and the caller restores the window.
    void run();
    void backToNormal();

    // The controller's block into a backup before anything of the update is sent. False when
    // the update must not go on.
    bool backUpBlock(RunRecord& record);
    bool confirm(const QString& text);
    QString chooseFile();
    void message(const QString& text);
    void lockWindow(bool locked);

    Ui::TForm1& ui_;
    QWidget& window_;
    const WindowTitle& title_;
    Link& link_;
    PollCycle& pollCycle_;
    Views& views_;
    QFileDialog& openDialog_;
    Hooks hooks_;
    // The link, held from the start of the procedure to its end.
    Exchange* exchange_ = nullptr;
    // The procedure on the line while it runs.
    FirmwareTransfer* transfer_ = nullptr;
    UpdateLimits limits_;
    bool running_ = false;
    bool cancelled_ = false;
};

} // namespace zuvo
