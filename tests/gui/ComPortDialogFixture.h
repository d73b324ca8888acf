#pragma once
// The main window on COM1 (the simulator) with its COM-port dialog, and the same with a fake
// system that has one adapter with a stable name: the fixtures of the COM-port dialog tests.

#include "SimulatedLink.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "serial/FakeSystemTree.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <memory>

namespace zuvo::test {

// The main window on COM1 (the simulator), its dialog, and a second simulated adapter that the
// port map calls COM3 and COM5.
class ComPortDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        other.start();
        const QString otherPath = QString::fromStdString(other.slavePath());
        PortMap::global().setOverride(3, otherPath);
        PortMap::global().setOverride(5, otherPath);
        dialog = std::make_unique<TForm2>(form.comPortDialogHost(), &form);
        dialog->setMessageFn([this](const QString& text, const QString& advice) {
            messages << text;
            advice_ << advice;
        });
        ASSERT_TRUE(form.link().openPort(1).opened);
    }

    void TearDown() override {
        dialog.reset();
        form.link().closePort();
    }

    void showDialog() {
        menuItem()->trigger();
        ASSERT_TRUE(dialog->isVisible());
    }

    void pressOk(const QString& typed) {
        combo()->setCurrentText(typed);
        ok()->click();
    }

    template <typename T> T& control(QObject& owner, const char* name) {
        T* found = owner.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    QComboBox* combo() { return &control<QComboBox>(*dialog, "ComboBox1"); }
    QPushButton* ok() { return &control<QPushButton>(*dialog, "Button1"); }
    QLabel* portView() { return &control<QLabel>(*dialog, "Image1"); }
    QComboBox* adapters() { return &control<QComboBox>(*dialog, "AdapterBox"); }
    QPushButton* tie() { return &control<QPushButton>(*dialog, "TieButton"); }
    QLabel* tieLabel() { return &control<QLabel>(*dialog, "TieLabel"); }
    QLabel* tieNote() { return &control<QLabel>(*dialog, "TieNote"); }
    QAction* menuItem() { return &control<QAction>(form, "Comport2"); }
    QStatusBar* statusBar() { return &control<QStatusBar>(form, "StatusBar1"); }

    // A plain file where the settings folder would have to be.
    void makeSettingsUnwritable() {
        QFile blocker(link.folder.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("ZUVO_SETTINGS", link.folder.filePath("blocker/ZUVO.conf").toLocal8Bit());
    }

    QString settingsText() const {
        QFile file(link.folder.filePath("ZUVO.conf"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::SimulatedLink link;
    sim::Simulator other;
    TForm1 form;
    std::unique_ptr<TForm2> dialog;
    QStringList messages;
    QStringList advice_;
};

// A fake system with one adapter that udev gave a stable name.
class ComPortDialogTieTest : public ComPortDialogTest {
protected:
    void SetUp() override {
        ComPortDialogTest::SetUp();
        tree.usbAdapter("ttyUSB0", "usb-FTDI_FT232R_A50285BI-if00-port0", "FTDI", "FT232R");
        dialog->setSystemRoot(tree.root());
    }

    void tieTo(const QString& typed, int adapterIndex) {
        combo()->setCurrentText(typed);
        adapters()->setCurrentIndex(adapterIndex);
        tie()->click();
    }

    const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0";
    test::FakeSystemTree tree;
};

} // namespace zuvo::test
