// The firmware transfer checked by an independent XMODEM receiver: lrzsz's rx takes the image
// from the program over a pseudo-terminal, started by a relay when the program sends FL.

#include "SimulatedLink.h"
#include "app/TForm1.h"
#include "app/service/FirmwareUpdate.h"
#include "common/RxRelay.h"

#include <QAction>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvo;
using zuvo::test::RxRelay;

namespace {

// Skipped rather than failed where the rx receiver is not installed.
TEST(FirmwareUpdateLrzsz, RxReceivesTheImagePaddedWithErasedFlash) {
    const QString rx = QStandardPaths::findExecutable(QStringLiteral("rx"));
    if (rx.isEmpty()) {
        GTEST_SKIP() << "rx (Debian package lrzsz, installed by scripts/deps) is not installed";
    }
    QTemporaryDir folder;
    const QString received = folder.filePath(QStringLiteral("received.bin"));
    // The relay runs rx in the temporary folder, writing received.bin; the override makes port 1
    // open the relay's pseudo-terminal side instead of a device.
    RxRelay relay(rx.toStdString(), folder.path().toStdString(), "received.bin");
    PortMap::global().setOverride(1, QString::fromStdString(relay.programSide()));

    QByteArray image;
    // 3 * 128 + 40 = 424 bytes in a fixed pattern, so the last of its four pages is short by 88
    // bytes.
    for (int i = 0; i < 3 * 128 + 40; ++i) {
        image.append(static_cast<char>((i * 37 + 11) & 0xFF));
    }
    const QString imagePath = folder.filePath(QStringLiteral("image.BIN"));
    {
        QFile file(imagePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }

    QStringList messages;
    {
        // The form lives only in this block, so it is destroyed, and its port with it, before the
        // override is cleared and the received file is read.
        TForm1 form;
        EXPECT_TRUE(form.link().openPort(1).opened);
        FirmwareUpdate::Hooks hooks;
        hooks.confirm = [](const QString&) { return true; };
        hooks.chooseFile = [&] { return imagePath; };
        hooks.message = [&](const QString& text) { messages << text; };
        form.parts().firmwareUpdate.setHooks(hooks);
        // A receiver that never answers fails the test in seconds, not after 1000 rounds.
        form.parts().firmwareUpdate.setLimits({10, 100});
        form.findChild<QAction*>("FlashUpdate1")->trigger();
        // Waits up to 10000 ms for rx to exit; the update itself has already returned from trigger
        // by now.
        EXPECT_TRUE(test::runUntil([&] { return relay.finished(); }, 10000));
    }
    PortMap::global().clearOverrides();

    EXPECT_EQ(messages, QStringList{updateDeliveredText(imagePath,
                                                        static_cast<std::uint64_t>(image.size()))});
    ASSERT_TRUE(relay.finished());
    // rx must exit normally with status 0, which it does only when the whole transfer ended well.
    EXPECT_TRUE(WIFEXITED(relay.exitStatus()) && WEXITSTATUS(relay.exitStatus()) == 0)
        << "rx status " << relay.exitStatus();
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray padded = image;
    // 4 * 128 - 424 = 88 bytes of 0xFF fill the last page, so rx's file has exactly 512 bytes.
    padded.append(4 * 128 - image.size(), static_cast<char>(0xFF));
    EXPECT_EQ(file.readAll(), padded);
}

} // namespace
