#pragma once
// The window's side of the poll cycle: the tick runs in the link; this spoke draws what it
// reports (the clock, the connection lamp, the status texts) and starts the window's commands.

#include "app/WriteCommand.h"
#include "session/Link.h"

#include <QString>

#include <optional>

class QStatusBar;
class QWidget;
namespace Ui {
class TForm1;
}

namespace zuvo {

class Link;

class PollCycle {
public:
    PollCycle(Ui::TForm1& ui, QWidget& window, Link& link);

    // The link for a command named `name`. While another exchange runs the command is refused:
    // nothing is returned and the status bar says what the controller is busy with.
    std::optional<Exchange> beginCommand(const QString& name,
                                         ExchangeKind kind = ExchangeKind::Reads);
    bool exchangeRunning() const;
    // Whether a write command greys "Read Parameter-Block" while it runs.
    enum class ReadButton { Left, Greyed };
    // A write command named `name`, refused like beginCommand: an outstanding poll reply is let
    // in first, and polling resumes at `resumeMs` once it ends.
    std::optional<WriteCommand> beginWriteCommand(const QString& name, int resumeMs,
                                                  ReadButton readButton);

    // The status bar's message line.
    void showStatus(const QString& text);
    QStatusBar* statusBar() const;
    // What an acknowledged write says when the controller stays silent.
    void showNoResponse();
    // What a refused command says.
    void showBusy();
    // The lamp's caption for the port as it is now: connected only while it is open.
    void showLampCaption();
    // The port doctor's reason beside the status text when a tick could not reopen the port.
    void explainReopenFailure();

private:
    void showConnection(Connection connection);
    void showClock();

    Ui::TForm1& ui_;
    QWidget& window_;
    Link& link_;
};

} // namespace zuvo
