#pragma once
// Shows when the live values are old: after two unanswered poll rounds (or a closed port) the
// position, gauges, speed, reed switches and inputs are greyed and the status bar says since when
// nothing answered; the first reply brings them back and clears the port's "Why:" line. The
// lamp and its caption stay as the poll cycle sets them.

#include "session/ReplySilence.h"

#include <QObject>

class QLabel;
class QWidget;

namespace Ui {
class TForm1;
}

namespace zuvo {

class Link;
enum class Connection;

class SilenceDisplay : public QObject {
    Q_OBJECT

public:
    // How much of a stale value still shows.
    static constexpr double kStaleOpacity = 0.35;

    SilenceDisplay(Ui::TForm1& ui, Link& link);

    bool stale() const { return silence_.stale(); }
    // " No answer from the controller since 14:52:07 "; empty while the values are fresh.
    QString noteText() const;

signals:
    // The values went stale (nothing answers) or came back with a reply.
    void staleChanged(bool stale);

private:
    void connectionChanged(Connection connection);
    void apply(ReplySilence::Change change);
    void showStale(bool stale);
    QLabel& note();

    Ui::TForm1& ui_;
    ReplySilence silence_;
    QLabel* note_ = nullptr;
};

} // namespace zuvo
