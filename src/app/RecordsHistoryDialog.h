#pragma once
// "Values > History...": the runs on record (every write to a controller, every commissioning
// run) in the columns of `zuvoctl records`, newest last, and a run's report opened with the
// desktop's viewer.

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace zuvo {

class RecordsHistoryDialog : public QDialog {
public:
    // The runs of the store `dbOption` names (empty: the settings', else the user's file).
    explicit RecordsHistoryDialog(QWidget* parent, const QString& dbOption = {});

    // Reads the runs again.
    void reload();
    // Opens the chosen run's report; tests replace how.
    std::function<bool(const QUrl&)> openUrl;

private:
    // The report of the chosen run; empty when none is chosen or the run has none.
    QString chosenReport() const;
    void openReport();
    void chosenChanged();

    QString dbOption_;
    QTableWidget* table_;
    QLabel* status_;
    QPushButton* openReport_;
};

// Adds "History..." to the Values menu; it shows the dialog over `window`.
void addRecordsHistory(QMenu& values, QWidget& window);

} // namespace zuvo
