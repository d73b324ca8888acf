/*
 * Runs the COM-port dialog. Each show made by the program probes the ports through the host's
 * link, refills ComboBox1 with those that opened, reopens the port that was in use and starts a
 * timer that redraws the port map every second until the dialog is hidden. OK turns the edit text
 * into a port number, switches the link to it and stores it. Tie stores a COM-number-to-device tie
 * in the settings, applies it to the global PortMap with ZUVO_PORTS applied on top, and reopens
 * the port in use when the tie concerns it. While the link's exchange runs, every port switch is
 * refused with the busy text; without a host, the dialog only shows the port map.
 */
#include "app/TForm2.h"

#include "app/BusyLock.h"
#include "app/InstanceGuard.h"
#include "app/PollCycle.h"
#include "app/PortNameValidator.h"
#include "app/PortTroubleLine.h"
#include "app/TComSelectForm.h"
#include "app/WindowPlacement.h"
#include "serial/NetworkAddress.h"
#include "serial/PortMap.h"
#include "session/EventWait.h"
#include "session/Settings.h"
#include "widgets/TColor.h"

#include "ui_TForm2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QShowEvent>
#include <QStatusBar>

#include <exception>

namespace zuvo {

namespace {

// The box is modal and titled with the application's title; exec returns only once the user
// acknowledges it.
void showMessageBox(QWidget* parent, const QString& text, const QString& advice) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(QCoreApplication::applicationFilePath()),
                    text, QMessageBox::Ok, parent);
    if (!advice.isEmpty()) {
        box.setInformativeText(advice);
        // The advice holds commands to copy.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    }
    box.exec();
}

// Strips the five characters of "/dev/": "/dev/ttyUSB0" gives "ttyUSB0". A by-id path keeps
// "serial/by-id/…", and a network address is left whole.
QString shortDevice(const QString& path) {
    return path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
}

} // namespace

TForm2::TForm2(QWidget* parent) : TForm2(std::nullopt, parent) {}

TForm2::TForm2(const ComPortDialogHost& host, QWidget* parent)
    : TForm2(std::optional<ComPortDialogHost>(host), parent) {}

// The public constructors meet here; host_ is fixed for the dialog's life, so the references it
// holds must outlive the dialog.
TForm2::TForm2(const std::optional<ComPortDialogHost>& host, QWidget* parent)
    : QDialog(parent), ui(new Ui::TForm2), host_(host) {
    ui->setupUi(this);
    // Label1 is 16 pixels high whatever the screen's resolution.
    QFont title = ui->Label1->font();
    title.setPixelSize(16);
    ui->Label1->setFont(title);
    // Only port names can be typed.
    ui->ComboBox1->setValidator(new PortNameValidator(ui->ComboBox1));
    ui->Image1->setWordWrap(true);
    ui->Image1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keepOnScreen(*this, kDesignPosition);

    // The default message is a real box; setMessageFn replaces it.
    showMessage_ = [this](const QString& text, const QString& advice) {
        showMessageBox(this, text, advice);
    };
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->TieButton, &QPushButton::clicked, this, &TForm2::TieButtonClick);
    // Typing another COM number re-aims the tie row at that number.
    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this, &TForm2::updateTieRow);
    ui->TieNote->setWordWrap(true);
    refreshAdapterBox();
    updateTieRow();
    portViewTimer_.setInterval(kPortViewRefreshMs);
    connect(&portViewTimer_, &QTimer::timeout, this, &TForm2::refreshPortView);
    // Only a hosted dialog answers the menu item and has its actions locked by the busy lock.
    if (host_) {
        connect(&host_->menuItem, &QAction::triggered, this, &TForm2::Comport2Click);
        host_->busyLock.lockActionsOf(*this);
    }
}

TForm2::~TForm2() {
    delete ui;
}

// "com3" gives {"3", 3}; "COM 5" gives {"5", 5}, since mid(3,2) is " 5", trimmed; "COM123" reads
// only "12"; "COM0", "COMx" and "LPT1" keep current, with its decimal text.
PortChoice TForm2::parsePortChoice(const QString& editText, int current) {
    if (editText.left(3).toUpper() == QLatin1String("COM")) {
        const QString digits = editText.mid(3, 2).trimmed();
        bool ok = false;
        const int number = digits.toInt(&ok, 10);
        if (ok && number > 0) {
            return {digits, number};
        }
    }
    return {QString::number(current), current};
}

QString TForm2::notAvailableText(const QString& numberText) {
    return QStringLiteral("  Comport ") + numberText + QStringLiteral(" not available   ");
}

// A port that is absent counts as "gone" only if the last probe listed it. A present port missing
// from listed gets "(does not open)". "(tied)" is added in either case.
QStringList TForm2::portMapLines(const std::vector<PortListEntry>& entries,
                                 const QList<int>& listed) {
    QStringList lines;
    for (const PortListEntry& e : entries) {
        QString line = QStringLiteral("COM%1:  %2").arg(e.number).arg(e.devicePath);
        if (!e.present) {
            line += listed.contains(e.number) ? tr("  (gone)") : tr("  (not present)");
        } else {
            if (!e.adapterName.isEmpty()) {
                line += QStringLiteral("  ") + e.adapterName;
            }
            if (!listed.contains(e.number)) {
                line += tr("  (does not open)");
            }
        }
        if (isTied(e)) {
            line += tr("  (tied)");
        }
        lines << line;
    }
    return lines;
}

// Showing a visible dialog again would not bring it forward, so a visible one is raised and
// activated instead.
void TForm2::Comport2Click() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
}

// Any override key above the probed range and at most 99 is appended: COM12 is added, COM150 is
// not, and a key inside the probed range is not added twice.
QList<int> TForm2::portsToProbe() {
    QList<int> numbers;
    for (int n = Link::kFirstProbedPort; n <= Link::kLastProbedPort; ++n) {
        numbers << n;
    }
    for (const int n : PortMap::global().overrides().keys()) {
        if (n > Link::kLastProbedPort && n <= kHighestTypedPort) {
            numbers << n;
        }
    }
    return numbers;
}

// The probe can give nothing back, and then the combo box, listed_ and the trouble line stay as
// they were.
void TForm2::FormShow() {
    if (!host_) {
        refreshPortView();
        return;
    }
    // Closing the port under a running command would break its exchange; the list then stays
    // as it was. The probe holds the link itself, so that no poll goes to a probed port.
    Link& link = host_->link;
    const LinkSnapshot before = link.snapshot();
    const std::optional<QList<int>> opened =
        link.probePorts(before.baud, ProbeUntil::AllTried, portsToProbe());
    if (!opened) {
        refreshPortView();
        return;
    }
    // Blocking the signals keeps clear and addItem from firing updateTieRow while the list is half
    // built. The edit text is saved first and restored after, so typed text survives the refill.
    ui->ComboBox1->blockSignals(true);
    const QString editText = ui->ComboBox1->currentText();
    ui->ComboBox1->clear();
    for (int n : *opened) {
        ui->ComboBox1->addItem(QStringLiteral("COM%1").arg(n));
        ui->ComboBox1->setItemData(ui->ComboBox1->count() - 1, TComSelectForm::portToolTip(n),
                                   Qt::ToolTipRole);
    }
    ui->ComboBox1->setCurrentText(editText);
    ui->ComboBox1->blockSignals(false);
    listed_ = *opened;
    inUseTrouble_.reset();
    // Port 0 would make the component ask for a port; the poll cycle opens it later.
    if (before.portNumber != 0) {
        const PortOpening reopened = link.openPort(before.portNumber, before.baud);
        handlePendingEvents();
        if (reopened.error) {
            // The poll cycle goes on trying to open it; the view says why it does not open.
            inUseTrouble_ = diagnosePortFailure(before.portNumber, *reopened.error, systemRoot_);
            // Said once, on the window's status bar, where the poll cycle keeps it up to date.
            PortTroubleLine::of(host_->statusBar).explain(*inUseTrouble_);
        }
    }
    refreshPortView();
}

// If the number is unchanged, nothing is opened or stored. A busy open leaves the dialog up. A
// failed open shows the message and then still hides the dialog. Only an open whose choice cannot
// be stored keeps the dialog up.
void TForm2::Button1Click() {
    if (!host_) {
        hide();
        return;
    }
    // A running command keeps its port; the click is refused, as every second command is.
    Link& link = host_->link;
    if (link.exchangeRunning()) {
        host_->pollCycle.showBusy();
        return;
    }
    const int current = link.snapshot().portNumber;
    const PortChoice choice = parsePortChoice(ui->ComboBox1->currentText(), current);
    if (choice.number != current) {
        const PortOpening opening = link.openPort(choice.number);
        if (opening.busy) {
            host_->pollCycle.showBusy();
            return;
        }
        if (!opening.opened) {
            showMessage_(
                notAvailableText(choice.text),
                opening.error
                    ? diagnosePortFailure(choice.number, *opening.error, systemRoot_).details
                    : QString());
        }
        // The dialog stays open when the choice cannot be kept; OK again hides it.
        if (opening.opened && !storeComPort(choice.text)) {
            return;
        }
    }
    // Before hiding, the status bar's background goes back to the button-face colour and its
    // message is cleared.
    QStatusBar& status = host_->statusBar;
    QPalette palette = status.palette();
    palette.setColor(QPalette::Window, tcolor(tc::ButtonFace));
    status.setPalette(palette);
    status.clearMessage();
    hide();
}

// Without a host, current is 0, so text that does not parse gives 0, which TieButtonClick refuses.
int TForm2::editedPortNumber() const {
    const int current = host_ ? host_->link.snapshot().portNumber : 0;
    return parsePortChoice(ui->ComboBox1->currentText(), current).number;
}

void TForm2::TieButtonClick() {
    // A running command keeps its port and its device: nothing is stored or switched.
    if (host_ && host_->link.exchangeRunning()) {
        host_->pollCycle.showBusy();
        return;
    }
    const int number = editedPortNumber();
    if (number < 1) {
        ui->TieNote->setText(tr("Type or pick the COM number to tie first."));
        return;
    }
    const std::optional<QString> chosen = tieChoice();
    if (!chosen) {
        return;
    }
    const QString& path = *chosen;
    // The settings file is written before the global map changes, so a failed write leaves both as
    // they were.
    if (!storePortDevice(number, path)) {
        ui->TieNote->setText(tr("COM%1 could not be stored in %2; nothing changed.")
                                 .arg(number)
                                 .arg(settingsPaths().write));
        return;
    }
    PortMap& map = PortMap::global();
    // An empty path means back to the default, so the override is removed rather than set to an
    // empty path.
    if (path.isEmpty()) {
        map.removeOverride(number);
    } else {
        map.setOverride(number, path, PortSource::Settings);
    }
    // The environment wins over the settings file, here as at start-up.
    map.loadOverrides(qEnvironmentVariable("ZUVO_PORTS"));
    const QString wanted = path.isEmpty() ? PortMap::defaultPath(number) : path;
    QString note = path.isEmpty()
                       ? tr("COM%1 is %2 again.").arg(number).arg(wanted)
                       : tr("COM%1 now always reaches %2.")
                             .arg(number)
                             .arg(isNetworkPortName(path) ? path : QFileInfo(path).fileName());
    // The note warns when the environment still sends this number elsewhere than the device just
    // chosen.
    if (const PortTie inForce = map.resolve(number);
        inForce.source == PortSource::Environment && inForce.path != wanted) {
        note += tr(" ZUVO_PORTS sets COM%1 and wins until it is unset.").arg(number);
    }
    ui->TieNote->setText(note);

    // The port in use follows its new device at once, through the link like every other
    // switch of the port: not under a running command.
    if (host_) {
        Link& link = host_->link;
        const LinkSnapshot seen = link.snapshot();
        // Only a tie on the current, open port reopens anything; another number takes effect the
        // next time it is opened.
        if (number == seen.portNumber && seen.portOpen) {
            const PortOpening reopened = link.reopenPort();
            if (reopened.busy) {
                host_->pollCycle.showBusy();
            } else if (reopened.error) {
                PortTroubleLine::of(host_->statusBar).explain(number, *reopened.error);
            }
        }
    }
    refreshPortView();
}

// Text matching the selected item returns that item's data, which is empty for the default entry.
// Any other text must parse as a network address, and the address's own text form is returned.
std::optional<QString> TForm2::tieChoice() {
    const QComboBox& box = *ui->AdapterBox;
    const QString typed = box.currentText().trimmed();
    if (box.currentIndex() >= 0 && typed == box.itemText(box.currentIndex())) {
        return box.currentData().toString();
    }
    // Typed: a device server's address; adapters are picked from the list.
    const NetworkAddressParse parsed = parseNetworkAddress(typed);
    if (!parsed.address) {
        ui->TieNote->setText(isNetworkPortName(typed)
                                 ? parsed.error
                                 : tr("Pick an adapter, or type a device server's address: "
                                      "rfc2217://HOST:PORT or tcp://HOST:PORT."));
        return std::nullopt;
    }
    return parsed.address->text();
}

// Both the tie row and the port map are read from this root, so both are rebuilt.
void TForm2::setSystemRoot(const QString& root) {
    systemRoot_ = root;
    refreshAdapterBox();
    refreshPortView();
}

// Default breaks out to the shared return, which also covers a value outside the enum: ("ttyUSB0",
// Settings) gives "ttyUSB0, from the settings file".
QString TForm2::tieChoiceText(const QString& device, PortSource source) {
    switch (source) {
    case PortSource::Default:
        break;
    case PortSource::Settings:
        return tr("%1, from the settings file").arg(device);
    case PortSource::Program:
        return tr("%1, set for this run").arg(device);
    case PortSource::Environment:
        return tr("%1, from ZUVO_PORTS").arg(device);
    }
    return tr("its default, %1").arg(device);
}

void TForm2::refreshAdapterBox() {
    fillTieBox(false);
}

// paths and names run in parallel, and entry 0 is the empty default. Only adapters with a by-id
// path are offered. Index 0 is the default, so only a match among the adapters is relabelled;
// otherwise the device in force gets an entry of its own.
void TForm2::fillTieBox(bool showInForce) {
    const int number = editedPortNumber();
    const PortTie inForce = PortMap::global().resolve(number);
    // The default first, then the adapters that can be tied; the one in force says where it
    // comes from, and a device in force that is neither gets an entry of its own.
    QStringList paths{QString()};
    QStringList names{
        tieChoiceText(shortDevice(PortMap::defaultPath(number)), PortSource::Default)};
    for (const SerialAdapter& a : presentAdapters(systemRoot_)) {
        if (!a.byIdPath.isEmpty()) {
            paths << a.byIdPath;
            names << (shortDevice(a.devicePath) + QStringLiteral("  ") + a.name).trimmed();
        }
    }
    if (inForce.source != PortSource::Default) {
        const qsizetype at = paths.indexOf(inForce.path);
        if (at > 0) {
            names[at] = tieChoiceText(names.at(at), inForce.source);
        } else {
            paths << inForce.path;
            names << tieChoiceText(shortDevice(inForce.path), inForce.source);
        }
    }

    QComboBox& box = *ui->AdapterBox;
    QStringList shownPaths;
    QStringList shownNames;
    for (int i = 0; i < box.count(); ++i) {
        shownPaths << box.itemData(i).toString();
        shownNames << box.itemText(i);
    }
    // The timer calls this every second through refreshPortView with showInForce false. While the
    // list is unchanged, it returns before touching the user's selection.
    const bool same = shownPaths == paths && shownNames == names;
    // A choice the user is making stays while nothing is plugged or pulled.
    if (same && !showInForce) {
        return;
    }
    box.blockSignals(true);
    if (!same) {
        box.clear();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            box.addItem(names.at(i), paths.at(i));
            box.setItemData(box.count() - 1, paths.at(i), Qt::ToolTipRole);
        }
    }
    // If the device in force is not found, findData gives -1, and max turns that into the default
    // entry.
    box.setCurrentIndex(
        inForce.source == PortSource::Default ? 0 : std::max(0, box.findData(inForce.path)));
    box.blockSignals(false);
}

// Runs on every edit-text change, with showInForce true, so the box jumps to the tie in force for
// the new number.
void TForm2::updateTieRow() {
    ui->TieLabel->setText(tr("Tie COM%1 to:").arg(editedPortNumber()));
    fillTieBox(true);
}

void TForm2::refreshPortView() {
    refreshAdapterBox();
    QStringList lines =
        portMapLines(listPorts(PortMap::global(), Link::kLastProbedPort, systemRoot_), listed_);
    // On its own the dialog has no status bar to say it on.
    if (inUseTrouble_ && !host_) {
        lines << QString() << inUseTrouble_->summary;
    }
    ui->Image1->setText(lines.join(QLatin1Char('\n')));
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program probes and starts the timer; a window-system show, such as a
    // restore, does neither.
    if (event->spontaneous()) {
        return;
    }
    FormShow();
    portViewTimer_.start();
}

void TForm2::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide, such as minimising, leaves the timer running; only a hide made by the
    // program stops it.
    if (!event->spontaneous()) {
        portViewTimer_.stop();
    }
}

} // namespace zuvo
