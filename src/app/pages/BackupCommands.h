#pragma once
// "Values > Restore Backup..." and "Values > Compare with File...": a backup's words sent back to
// the controller exactly as stored and verified, and the controller's parameters beside a file's.

#include "app/UserPrompts.h"
#include "params/BackupFile.h"
#include "params/ParameterComparison.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;
class QFileDialog;
namespace Ui {
class TForm1;
}

namespace zuvo {

class Link;
class ParameterTransfer;
class PollCycle;
class ReceiveDispatcher;

class BackupCommands {
public:
    BackupCommands(Ui::TForm1& ui, QWidget& window, Link& link, PollCycle& pollCycle,
                   ReceiveDispatcher& dispatcher, ParameterTransfer& transfer,
                   QFileDialog& openDialog, UserPrompts& prompts);

    void RestoreBackupClick();
    void CompareWithFileClick();

    // Restores the backup at `path` after the user's confirmation; false when nothing was sent.
    bool restore(const QString& path);
    // Compares the controller's block with the file at `path` and shows the comparison.
    void compareWith(const QString& path);

    // Shows the comparison; tests look at the rows instead.
    std::function<void(const std::vector<ComparisonRow>& rows, const QString& fileName)>
        showComparison;

private:
    Ui::TForm1& ui_;
    UserPrompts& prompts_;
    QWidget& window_;
    Link& link_;
    PollCycle& pollCycle_;
    ReceiveDispatcher& dispatcher_;
    ParameterTransfer& transfer_;
    QFileDialog& openDialog_;
};

// The text the user confirms before a restore: the backup's time, port, firmware, stroke, turns.
QString restoreQuestion(const QString& fileName, const BackupSummary& summary, int toPort);

} // namespace zuvo
