/*
 * Builds the main window. It sets up the designed controls and the shared widget styling, and
 * wires the logo and picture double-clicks to the service mode, the snapshot and the web link.
 * createSpokes() then builds each feature object in an order where every one receives references
 * to objects created before it; shortcuts are assigned last. Show, close, status-tip and
 * client-area resize events are routed to AppStartup, to views_ and to centring. parts() and
 * comPortDialogHost() hand out references to the objects built there, so they are meaningful only
 * after construction.
 */
#include "app/TForm1.h"
#include "app/AppStartup.h"
#include "app/BusyLock.h"
#include "app/HelpMenu.h"
#include "app/PollCycle.h"
#include "app/RecordsHistoryDialog.h"
#include "app/ReportExport.h"
#include "app/Shortcuts.h"
#include "app/TComSelectForm.h"
#include "app/TForm2.h"
#include "app/WindowPlacement.h"
#include "app/WindowTitle.h"
#include "app/live/LiveChart.h"
#include "app/live/LiveDisplay.h"
#include "app/live/ReceiveDispatcher.h"
#include "app/live/SectorAnalysis.h"
#include "app/live/SilenceDisplay.h"
#include "app/pages/AnalogThrustPage.h"
#include "app/pages/BackupCommands.h"
#include "app/pages/DigitalOutputPage.h"
#include "app/pages/EditorMapping.h"
#include "app/pages/ParameterFiles.h"
#include "app/pages/ParameterTransfer.h"
#include "app/service/Commissioning.h"
#include "app/service/FirmwareUpdate.h"
#include "app/service/ModuleReplacement.h"
#include "app/service/PositionRecording.h"

#include "ui_TForm1.h"
#include "widgets/CompactComboStyle.h"
#include "widgets/LabelAutoSize.h"
#include "widgets/TColor.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QShowEvent>

// The pictures live in a static library, so their registration has to be pulled in by hand.
static void initPictures() {
    Q_INIT_RESOURCE(Pictures);
}

namespace zuvo {

namespace {

// Each file dialog is made once, owned by the window and reused. Open dialogs accept only an
// existing file and save dialogs any name; a name without an extension gets the suffix. All start
// in the current directory.
QFileDialog* makeFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                            const QString& filter, const QString& suffix) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(QStringLiteral("."));
    return dialog;
}

} // namespace

// The comma expression registers the picture resources before Ui::TForm1 is allocated, so setupUi
// can load the pictures. views_ and snapshot_ receive the Ui object before setupUi has created its
// widgets.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui((initPictures(), new Ui::TForm1)),
      OpenDialog1(makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen,
                                 "Zuvo data file (*.ZDF)", "ZDF")),
      SaveDialog1(makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave,
                                 "Zuvo data file (*.ZDF)", "ZDF")),
      OpenDialog2(makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen,
                                 "BIN-Dateien (*.BIN)", "BIN")),
      views_(*ui), snapshot_(*ui) {
    ui->setupUi(this);
    // ServiceMode reads and toggles widgets that setupUi creates, so it is made here rather than
    // in the initializer list.
    serviceMode_ = std::make_unique<ServiceMode>(*ui);
    ui->LMDLabel1->setText(WebLink::address().host());
    LabelAutoSize::apply(this);
    CompactComboStyle::apply(this);
    // A port opened without a number asks the user with the port-selection dialog.
    link_.setPortChooser(&TComSelectForm::askForPort);

    // Bound spinners step the number in their edit.
    ui->UpDown1->setAssociate(ui->Turns);
    ui->UpDown3->setAssociate(ui->Anlauf1);
    // A closed reed switch shows in the neutral button face, an open one in maroon.
    ui->Reed1->setColorOn(tcolor(tc::ButtonFace));
    ui->Reed2->setColorOn(tcolor(tc::ButtonFace));

    // The Test-Values page is there from the start; its tab is shown on demand in service mode.
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet4), false);
    // The palette's Window colour is painted behind the status bar only while autoFillBackground
    // is set. Without it the button-face colour below would not show.
    ui->StatusBar1->setAutoFillBackground(true);
    QPalette statusPalette = ui->StatusBar1->palette();
    statusPalette.setColor(QPalette::Window, tcolor(tc::ButtonFace));
    ui->StatusBar1->setPalette(statusPalette);

    connect(ui->Image3, &PictureBox::doubleClicked, serviceMode_.get(),
            &ServiceMode::Image3DblClick);
    // Image4 and Image6 lead to the same snapshot handler.
    connect(ui->Image4, &PictureBox::doubleClicked, this, [this] { snapshot_.Image4DblClick(); });
    connect(ui->Image6, &PictureBox::doubleClicked, this, [this] { snapshot_.Image4DblClick(); });
    connect(ui->LMDLabel1, &ClickLabel::clicked, this, [this] { webLink_.LMDLabel1Click(); });

    // The filter lets eventFilter() follow ClientArea resizes. The height adds the menu bar's
    // height to kClientSize, so the area below the menu gets kClientSize.
    ui->ClientArea->installEventFilter(this);
    resize(kClientSize.width(), menuBar()->sizeHint().height() + kClientSize.height());
    // Runs last, once the widgets, styling and connections above exist.
    createSpokes();
}

// The display and the features that others call into come first, the commands after them.
void TForm1::createSpokes() {
    Ui::TForm1& controls = *ui;
    QWidget& window = *this;
    // Each line below dereferences objects built on earlier lines. Moving a line above one it
    // depends on would dereference an empty pointer.
    title_ = std::make_unique<WindowTitle>(window, editorModel_);
    liveDisplay_ = std::make_unique<LiveDisplay>(controls, *title_, link_, *serviceMode_,
                                                 editorModel_, display_);
    silenceDisplay_ = std::make_unique<SilenceDisplay>(controls, link_);
    sectorAnalysis_ = std::make_unique<SectorAnalysis>(controls, link_, display_);
    positionRecording_ =
        std::make_unique<PositionRecording>(controls, window, *title_, views_, *serviceMode_);
    editorMapping_ = std::make_unique<EditorMapping>(controls, window, editorModel_, params_);
    digitalOutputPage_ =
        std::make_unique<DigitalOutputPage>(controls, link_, editorModel_, *editorMapping_);
    analogThrustPage_ = std::make_unique<AnalogThrustPage>(controls, window, editorModel_);
    pollCycle_ = std::make_unique<PollCycle>(controls, window, link_);
    // The busy callback goes through pollCycle_, so BusyLock is built after it. The next line
    // hands it the window's controls.
    busyLock_ = std::make_unique<BusyLock>(link_, [this] { pollCycle_->showBusy(); });
    busyLock_->lockActionsOf(controls);
    receiveDispatcher_ = std::make_unique<ReceiveDispatcher>(
        controls, window, link_, editorModel_, params_, *serviceMode_, views_, *liveDisplay_,
        *sectorAnalysis_, *positionRecording_, *editorMapping_);
    parameterTransfer_ = std::make_unique<ParameterTransfer>(
        controls, window, link_, *pollCycle_, editorModel_, *editorMapping_, params_, prompts_);
    parameterFiles_ = std::make_unique<ParameterFiles>(controls, window, link_, editorModel_,
                                                       *editorMapping_, *analogThrustPage_, params_,
                                                       *OpenDialog1, *SaveDialog1, prompts_);
    backupCommands_ =
        std::make_unique<BackupCommands>(controls, window, link_, *pollCycle_, *receiveDispatcher_,
                                         *parameterTransfer_, *OpenDialog1, prompts_);
    commissioning_ =
        std::make_unique<Commissioning>(controls, window, link_, *pollCycle_, *editorMapping_);
    moduleReplacement_ = std::make_unique<ModuleReplacement>(
        controls, window, link_, *pollCycle_, display_, *editorMapping_, *parameterTransfer_);
    firmwareUpdate_ = std::make_unique<FirmwareUpdate>(controls, window, *title_, link_,
                                                       *pollCycle_, views_, *OpenDialog2);
    liveChart_ = std::make_unique<LiveChart>(controls, window, link_, *silenceDisplay_, prompts_);
    reportExport_ = std::make_unique<ReportExport>(controls, window, link_, editorModel_, display_,
                                                   params_, *positionRecording_, prompts_);
    // The History item is added to the Values menu here and keeps no object in the window; each
    // click builds its own dialog.
    addRecordsHistory(*controls.Values1, window);
    appStartup_ =
        std::make_unique<AppStartup>(controls, window, link_, *pollCycle_, *parameterFiles_);
    helpMenu_ = std::make_unique<HelpMenu>(controls, window, *serviceMode_);
    // Comes last, so every menu action created above exists when assignShortcuts() looks it up by
    // name.
    assignShortcuts(controls);
}

// Returns references to the feature objects, which live as long as the window.
TForm1::Parts TForm1::parts() {
    return {*appStartup_,        params_,
            *editorMapping_,     *parameterFiles_,
            *backupCommands_,    *receiveDispatcher_,
            *liveDisplay_,       *sectorAnalysis_,
            *digitalOutputPage_, *moduleReplacement_,
            *positionRecording_, *firmwareUpdate_,
            *reportExport_,      *liveChart_};
}

ComPortDialogHost TForm1::comPortDialogHost() {
    return {link_, *pollCycle_, *busyLock_, *ui->Comport2, *ui->StatusBar1};
}

TForm1::~TForm1() {
    // ui holds pointers to widgets that the window owns, so only the Ui object itself is deleted
    // here. The unique_ptr members are destroyed after this body runs.
    delete ui;
}

void TForm1::FormShow() {
    appStartup_->FormShow();
}

bool TForm1::event(QEvent* event) {
    // The status bar's text is the program's message line; hovering over a menu item must not
    // replace it with an (empty) status tip.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only the program's own show() goes on. The window is centred on the first such
    // show only, while FormShow() runs on every one.
    if (event->spontaneous()) {
        return; // a window coming back from the task bar is not shown anew
    }
    if (!centred_) {
        centred_ = true;
        centreOnScreen(*this);
    }
    FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A refused close is ignored before the base class sees it. FormDestroy() runs only when the
    // close was actually accepted.
    if (!appStartup_->FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        appStartup_->FormDestroy();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ClientArea && event->type() == QEvent::Resize) {
        // The new size is passed on to views_, and the event still goes to the base filter, so
        // ClientArea handles it as usual.
        views_.fitClientArea(ui->ClientArea->size());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace zuvo
