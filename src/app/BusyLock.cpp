/*
 * Refuses the locked buttons and actions while the link runs an exchange by filtering their
 * events. lock() records each button or action and installs this object as an event filter on it
 * and on each menu that shows the action at that moment. eventFilter asks the link first and only
 * then classifies the event. A refused event calls the refuse callback, closes a menu it came
 * from, and is swallowed by returning true. Every other event passes on unchanged. A menu that
 * takes an action after lock() is not watched.
 */
#include "app/BusyLock.h"

#include "app/TForm2.h"
#include "session/Link.h"
#include "ui_TForm1.h"
#include "ui_TForm2.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>

namespace zuvo {

namespace {

// Space, Select, Return and Enter count as activation, both for a focused button and for a menu's
// highlighted item.
bool isActivationKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

// The key that picks `action` in an open menu: its underlined letter.
bool isMnemonicOf(const QAction* action, int key) {
    // mnemonic() gives Alt plus the letter after '&', so "&Open" gives Alt+O, and key() without
    // modifiers is Qt::Key_O, the bare letter pressed in an open menu; a text without '&' gives an
    // empty sequence and never matches.
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    return !mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(key);
}

} // namespace

BusyLock::BusyLock(const Link& link, std::function<void()> refuse, QObject* parent)
    : QObject(parent), link_(link), refuse_(std::move(refuse)) {}

void BusyLock::lockActionsOf(Ui::TForm1& ui) {
    // The block buttons, the commissioning and relay buttons, the update's start.
    const std::initializer_list<QAbstractButton*> buttons = {
        ui.ReadParam, ui.SaveParam, ui.LMDButton1, ui.Kalibrierung,
        ui.Button10,  ui.Button2,   ui.Button3,    ui.Button5};
    for (QAbstractButton* button : buttons) {
        lock(button);
    }
    // Loading values, restoring and comparing a backup, setting a module's position, the update.
    for (QAction* action : {ui.ReadfromINIFile1, ui.RestoreBackup1, ui.CompareWithFile1,
                            ui.SetPosiotn1, ui.FlashUpdate1}) {
        lock(action);
    }
}

void BusyLock::lockActionsOf(TForm2& dialog) {
    lock(dialog.ui->Button1);
    lock(dialog.ui->TieButton);
}

void BusyLock::lock(QAbstractButton* button) {
    buttons_.insert(button);
    button->installEventFilter(this);
}

void BusyLock::lock(QAction* action) {
    actions_.insert(action);
    action->installEventFilter(this);
    // A click or key on a menu item reaches the QMenu, not the action, so each menu that shows the
    // action is watched too; the action itself only sees its shortcut.
    for (QObject* shownIn : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(shownIn) != nullptr) {
            shownIn->installEventFilter(this);
        }
    }
}

bool BusyLock::eventFilter(QObject* watched, QEvent* event) {
    // The link is asked first, so input while no exchange runs is never classified at all.
    if (!link_.exchangeRunning() || !setsOffLockedAction(watched, event)) {
        return false;
    }
    refuse_();
    // Otherwise the menu would stay open after its item was swallowed.
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        menu->close();
    }
    return true;
}

bool BusyLock::setsOffLockedAction(QObject* watched, QEvent* event) const {
    const QEvent::Type type = event->type();
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        if (type == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // actionAt() gives nullptr off any item or on a separator, which is never in actions_.
            return actions_.contains(menu->actionAt(mouse->position().toPoint()));
        }
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (isActivationKey(key)) {
                return actions_.contains(menu->activeAction());
            }
            // A mnemonic letter may pick any item that carries it, so the key is refused when a
            // locked item in this menu has that letter.
            for (QAction* action : menu->actions()) {
                if (actions_.contains(action) && isMnemonicOf(action, key)) {
                    return true;
                }
            }
        }
        return false;
    }
    if (auto* action = qobject_cast<QAction*>(watched)) {
        return actions_.contains(action) && type == QEvent::Shortcut;
    }
    if (!buttons_.contains(watched)) {
        return false;
    }
    switch (type) {
    // Swallowing the press keeps the button from going down, so no click follows the release.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
        return isActivationKey(static_cast<QKeyEvent*>(event)->key());
    default:
        return false;
    }
}

} // namespace zuvo
