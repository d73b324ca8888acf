/*
 * Builds the commissioning report from the window's current state and writes it as a PDF. A click
 * on the menu item first asks for the three technician fields through askFields, then for a file
 * name through prompts_. Only after both does it gather the report with currentReport() and pass
 * it to writeReportPdf. The fields last accepted are kept in last_ and offered again, except the
 * serial, which starts empty each time. The controller's caption is stored as it arrives through
 * Link's captionReceived signal.
 */
#include "app/ReportExport.h"

#include "app/service/PositionRecording.h"
#include "device/DisplayState.h"
#include "device/Windows1252.h"
#include "params/BackupStore.h"
#include "params/EditorModel.h"
#include "params/EditorText.h"
#include "params/ParameterBlock.h"
#include "params/ParameterValues.h"
#include "report/ReportContent.h"
#include "report/ReportPdf.h"
#include "serial/AdapterName.h"
#include "serial/PortMap.h"
#include "session/Link.h"
#include "ui_TForm1.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

namespace zuvo {

namespace {

// A text of the user's that fits a line of the report.
constexpr int kFieldMaxLength = 80;

} // namespace

// Modal form with three line edits, each capped at kFieldMaxLength characters. The serial starts
// empty and takes the focus; site and technician start from `last`. Cancel or closing the dialog
// returns nothing; OK returns the three texts trimmed of surrounding whitespace.
std::optional<ReportFields> askReportFields(QWidget* parent, const ReportFields& last) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Commissioning Report"));
    auto* layout = new QFormLayout(&dialog);
    const auto field = [&](const QString& label, const QString& text) {
        auto* edit = new QLineEdit(text, &dialog);
        edit->setMaxLength(kFieldMaxLength);
        edit->setMinimumWidth(260);
        layout->addRow(label, edit);
        return edit;
    };
    QLineEdit* site = field(QStringLiteral("Site:"), last.site);
    QLineEdit* serial = field(QStringLiteral("Cylinder serial:"), QString());
    QLineEdit* technician = field(QStringLiteral("Technician:"), last.technician);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    serial->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return ReportFields{site->text().trimmed(), serial->text().trimmed(),
                        technician->text().trimmed()};
}

ReportExport::ReportExport(Ui::TForm1& ui, QWidget& window, Link& link, const EditorModel& model,
                           const DisplayState& display, const ParameterBlock& params,
                           const PositionRecording& recording, UserPrompts& prompts)
    : ui_(ui), prompts_(prompts), window_(window), link_(link), model_(model), display_(display),
      params_(params), recording_(recording) {
    // askFields defaults to the real dialog over the window. Replacing it changes what
    // CommissioningReportClick() receives.
    askFields = [this](const ReportFields& last) { return askReportFields(&window_, last); };
    action_ = ui_.Values1->addAction(QStringLiteral("Commissioning Re&port..."));
    action_->setObjectName(QStringLiteral("CommissioningReport1"));
    QObject::connect(action_, &QAction::triggered, &window_,
                     [this] { CommissioningReportClick(); });
    // The window title shows the caption, but also the program's own name before one came.
    QObject::connect(&link_, &Link::captionReceived, &window_,
                     [this](const std::string& caption) { caption_ = decodeWindows1252(caption); });
}

CommissioningReport ReportExport::currentReport(const ReportFields& fields) const {
    CommissioningReport report;
    report.createdAt = QDateTime::currentDateTime();
    const LinkSnapshot link = link_.snapshot();
    const int number = link.portNumber;
    // The port is named "COM" plus the link's port number. The device path and adapter name come
    // from the global port map for that same number.
    report.portName = QStringLiteral("COM%1").arg(number);
    report.devicePath = PortMap::global().devicePath(number);
    report.adapterName = adapterName(report.devicePath);
    const Ui::TForm1& ui = ui_;
    // The firmware version is taken only while its label is visible; otherwise the field keeps its
    // default.
    if (!ui.VersionA->isHidden()) {
        report.firmwareVersion = ui.VersionA->text().trimmed();
    }
    report.captionText = caption_;

    const ParameterValues values = model_.values();
    report.parameters = parameterRows(values, systemDecimalSeparator());
    // Only the received words are written. The count derived from ExtraWordCount limits the span
    // taken from params_.Slots.
    const int words = receivedWordCount(link.state.ExtraWordCount);
    report.words = reportWords(std::span(params_.Slots).first(static_cast<std::size_t>(words)));
    report.calibration = ReportCalibration{ui.Kali_4mA->value(), ui.Kali_10V->value()};
    const DisplayState& display = display_;
    // The sector check goes into the report only when it is complete. An incomplete check leaves
    // report.sectorCheck empty.
    SectorCheck check = checkSectors(display.Reed1Edges, display.Reed2Edges);
    if (check.complete) {
        report.sectorCheck = std::move(check);
    }
    report.lastBackupFile = newestBackupName(defaultBackupFolder());
    report.site = fields.site;
    report.cylinderSerial = fields.cylinderSerial;
    report.technician = fields.technician;
    // The recording samples need the cylinder geometry taken from the values. When valuesGeometry
    // yields nothing, the report carries no recording.
    if (const std::optional<Geometry> geometry = valuesGeometry(values)) {
        report.recording = reportSamples(recording_.lastRecording(), *geometry);
    }
    return report;
}

void ReportExport::CommissioningReportClick() {
    // last_ is updated only after the fields are accepted, so a cancelled dialog keeps the earlier
    // values for the next time.
    const std::optional<ReportFields> fields = askFields(last_);
    if (!fields) {
        return;
    }
    last_ = *fields;
    QFileDialog dialog(&window_, QStringLiteral("Save Commissioning Report"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The serial names the file; what a file name cannot hold becomes '_'.
    QString serial =
        fields->cylinderSerial.isEmpty() ? QStringLiteral("cylinder") : fields->cylinderSerial;
    // For example, the serial "AB 12/3" becomes "AB_12_3" and the suggested name is
    // Commissioning-AB_12_3.pdf. An empty serial gives Commissioning-cylinder.pdf.
    serial.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    dialog.selectFile(QStringLiteral("Commissioning-%1.pdf").arg(serial));
    const QString path = prompts_.chooseFile(dialog);
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // The report is gathered at save time, after both dialogs, so it reflects the window at the
    // moment the file is written. A failure is reported through prompts_; success goes to the
    // status bar with the platform's path separators.
    const ReportWriteResult written = writeReportPdf(currentReport(*fields), path);
    if (!written.ok) {
        prompts_.message(QStringLiteral("The commissioning report was not saved: ") +
                         written.error);
        return;
    }
    ui_.StatusBar1->showMessage(QStringLiteral("Commissioning report saved: ") +
                                QDir::toNativeSeparators(path));
}

} // namespace zuvo
