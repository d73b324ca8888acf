/*
 * Shows the runs of one record store in a read-only table, one row per run, and opens the chosen
 * run's report through the openUrl function. The constructor builds the table, the status label
 * and the Open Report button, then calls reload(). reload() reopens the store through RunRecorder,
 * refills every row and stores each run's report path in the row's first cell under kReportRole.
 * chosenReport() reads that path back from the current row, so chosenChanged() and openReport()
 * depend on reload() having stored it. When the store fails, a report file is missing or no
 * program opens it, the status label says so; no message box is shown.
 */
#include "app/RecordsHistoryDialog.h"

#include "records/RunListing.h"
#include "records/RunRecorder.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zuvo {

namespace {

// Custom item role, one past Qt::UserRole. The first cell of each row keeps the run's report path
// under it: reload() writes it and chosenReport() reads it.
constexpr int kReportRole = Qt::UserRole + 1;

} // namespace

// openUrl defaults to the desktop's handler and is public, so it can be swapped before
// openReport() runs. reload() runs at the end of construction, so the table is already filled when
// the dialog first shows.
RecordsHistoryDialog::RecordsHistoryDialog(QWidget* parent, const QString& dbOption)
    : QDialog(parent), openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      dbOption_(dbOption), table_(new QTableWidget(this)), status_(new QLabel(this)),
      openReport_(new QPushButton(QStringLiteral("Open &Report"), this)) {
    setObjectName(QStringLiteral("RecordsHistory"));
    setWindowTitle(QStringLiteral("History"));
    table_->setObjectName(QStringLiteral("RunsTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    status_->setObjectName(QStringLiteral("HistoryStatus"));
    status_->setWordWrap(true);
    openReport_->setObjectName(QStringLiteral("OpenReport"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(openReport_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(openReport_, &QPushButton::clicked, this, [this] { openReport(); });
    // Each selection change re-checks whether Open Report is enabled. The button and a
    // double-click on any cell both go through openReport().
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { chosenChanged(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { openReport(); });
    resize(900, 420);
    reload();
}

void RecordsHistoryDialog::reload() {
    // clear() also drops the header labels, so the titles are set again below. Setting the row
    // count to 0 empties the table before the store is read.
    table_->clear();
    table_->setRowCount(0);
    const QStringList titles = runListTitles();
    table_->setColumnCount(int(titles.size()));
    table_->setHorizontalHeaderLabels(titles);
    QString error;
    // Each step needs the one before it. The first step that fails leaves runs empty and error
    // holding its message, and that message becomes the status text.
    const auto recorder = RunRecorder::open(dbOption_, &error);
    RecordStore* store = recorder ? recorder->readingStore(&error) : nullptr;
    const auto runs = store ? store->runs({}, &error) : std::nullopt;
    if (!runs) {
        status_->setText(error);
        // With no rows, chosenReport() is empty, so this call disables the button.
        chosenChanged();
        return;
    }
    table_->setRowCount(int(runs->size()));
    for (int row = 0; row < runs->size(); ++row) {
        const StoredRun& run = runs->at(row);
        const QStringList cells = runListRow(run, false);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 0) {
                item->setData(kReportRole, run.record.reportPath); // read by chosenReport()
            }
            // The first column's tip shows the run's id. The other cells repeat their own text,
            // which still reads when a column is cut short.
            item->setToolTip(column == 0 ? run.id : cells[column]);
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    const int unsent = recorder->unsentCount();
    status_->setText(
        QStringLiteral("%1 run(s) in %2").arg(runs->size()).arg(recorder->description()) +
        (unsent > 0 ? QStringLiteral("; %1 kept locally wait to be sent").arg(unsent) : QString()));
    // Runs are listed newest last, so selecting the last row picks the newest run: with 3 runs,
    // row 2 is selected. The call below also covers an empty list, where nothing gets selected.
    if (!runs->isEmpty()) {
        table_->selectRow(int(runs->size()) - 1);
    }
    chosenChanged();
}

QString RecordsHistoryDialog::chosenReport() const {
    // currentRow() is -1 when no row is current. A row without a stored path yields an empty
    // string, which callers read as "no report".
    const QTableWidgetItem* item =
        table_->currentRow() >= 0 ? table_->item(table_->currentRow(), 0) : nullptr;
    return item ? item->data(kReportRole).toString() : QString();
}

void RecordsHistoryDialog::chosenChanged() {
    const QString report = chosenReport();
    openReport_->setEnabled(!report.isEmpty());
    openReport_->setToolTip(report);
}

void RecordsHistoryDialog::openReport() {
    const QString report = chosenReport();
    if (report.isEmpty()) {
        return;
    }
    // The path was read when the table was filled, so the file may have gone since. This case and
    // a failing openUrl only set the status text.
    if (!QFileInfo::exists(report)) {
        status_->setText(QStringLiteral("The report %1 is no longer there.").arg(report));
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(report))) {
        status_->setText(QStringLiteral("No program opens %1.").arg(report));
    }
}

// A new dialog is built on each click and lives only while exec() runs. So each opening reads the
// store afresh, with the default (empty) store option.
void addRecordsHistory(QMenu& values, QWidget& window) {
    QAction* action = values.addAction(QStringLiteral("&History..."));
    action->setObjectName(QStringLiteral("History1"));
    QObject::connect(action, &QAction::triggered, &window, [&window] {
        RecordsHistoryDialog dialog(&window);
        dialog.exec();
    });
}

} // namespace zuvo
