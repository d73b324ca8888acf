// zuvoctl through a real device server: ser2net on the loopback interface serves the simulated
// actuator over RFC 2217 and raw TCP. The same commands, the same words on the line, and the
// network's faults told in network terms.
#include "ZuvoctlFixture.h"

#include "common/ExampleParameterFile.h"
#include "common/Ser2netServer.h"

#include <QRegularExpression>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zuvo;
using zuvo::test::CtlRun;
using zuvo::test::Ser2netServer;
using zuvo::test::writeFile;

namespace {

// The base class starts the simulator before the server member is built, so the server can be
// given simPath(). Members are constructed after base classes.
class ZuvoctlNetworkTest : public test::ZuvoctlTest {
protected:
    explicit ZuvoctlNetworkTest(sim::SimOptions options = standingStill())
        : ZuvoctlTest(std::move(options)), server(simPath()) {}

    // Counts word writes in the simulator's request log. A word write is an eight-character
    // request that starts with "SP" and does not have "00" as its third and fourth characters.
    int wordWrites() const {
        int n = 0;
        for (const std::string& r : sim.requests()) {
            // The bool adds 1 for a match and 0 otherwise.
            n += r.size() == 8 && r.starts_with("SP") && r.substr(2, 2) != "00";
        }
        return n;
    }

    Ser2netServer server;
};

// With each acknowledge delayed by 80 ms, a write of 36 words lasts long enough for the test to
// kill the server partway through.
class ZuvoctlNetworkSlowAckTest : public ZuvoctlNetworkTest {
protected:
    ZuvoctlNetworkSlowAckTest() : ZuvoctlNetworkTest(slowAcknowledges()) {}
    static sim::SimOptions slowAcknowledges() {
        sim::SimOptions options = standingStill();
        options.faults.ackDelayMs = 80;
        return options;
    }
};

// Byte i is set to i & 0x7F at every multiple of three, and the bytes between stay 0xFF. For size
// 6 that gives 00 FF FF 03 FF FF.
QByteArray imageFullOfFF(int size) {
    QByteArray image(size, static_cast<char>(0xFF));
    for (int i = 0; i < size; i += 3) {
        image[i] = static_cast<char>(i & 0x7F); // IAC pairs, single IACs and plain bytes mixed
    }
    return image;
}

} // namespace

// Parameterised on a bool: true selects the server's RFC 2217 address, false its raw TCP address.
class ZuvoctlEveryNetworkPortTest : public ZuvoctlNetworkTest,
                                    public ::testing::WithParamInterface<bool> {
protected:
    QString address() const { return GetParam() ? server.rfc2217() : server.raw(); }
};

// Status, read, write with read-back and restore work the same over both kinds of port.
TEST_P(ZuvoctlEveryNetworkPortTest, EveryBlockCommandWorksThroughTheDeviceServer) {
    // The test fails with the server's own problem text when ser2net did not come up.
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    const CtlRun status = zuvoctl({"status", "--json", "--device", address()});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    // The JSON must report the device address exactly as it was given.
    EXPECT_EQ(status.json()["device"].toString(), address());

    const QString saved = folder.filePath("saved.ZDF");
    ASSERT_EQ(zuvoctl({"read", "-o", saved, "--device", address()}).exitCode, 0);
    const QString path = writeFile(folder, "cylinder.ZDF", test::kExampleParameterFile);
    // Clearing the log makes wordWrites() count only this write's words.
    sim.clearLog();
    const CtlRun write = zuvoctl({"write", path, "--device", address()});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_TRUE(write.out.contains("36 words sent and verified")) << write.out.toStdString();
    // Exactly one request per word: none sent twice and none missing.
    EXPECT_EQ(wordWrites(), 36);
    EXPECT_EQ(sim.parameterWord(1), 500);

    // Restores the file read before the write, over the same network port.
    const CtlRun restore = zuvoctl({"restore", saved, "--device", address()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains("sent and verified")) << restore.out.toStdString();
}

// Bool() gives false and true; the name generator turns them into readable suffixes.
INSTANTIATE_TEST_SUITE_P(Rfc2217AndRawTcp, ZuvoctlEveryNetworkPortTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "rfc2217" : "tcp";
                         });

// The image's 0xFF bytes cross the Telnet layer doubled and arrive single; the server switched
// the line to odd parity for the bootloader, and back.
TEST_F(ZuvoctlNetworkTest, FlashOverRfc2217DeliversBytesIntactWithOddParity) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    // Three full 128-byte pages plus 40 bytes, so the last page is only partly filled.
    const QByteArray image = imageFullOfFF(3 * 128 + 40);
    const QString path = writeFile(folder, "image.BIN", image);
    const CtlRun run = zuvoctl({"flash", path, "--yes", "--device", server.rfc2217()}, {}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The simulator may finish the update after zuvoctl exits, so the test waits up to three
    // seconds for it to count one completed update.
    ASSERT_TRUE(sim.waitUntil([&] { return sim.completedUpdates() == 1; },
                              std::chrono::milliseconds(3000)));
    const std::vector<std::uint8_t> received = sim.receivedImage();
    // The received image may be longer than the file, so only the first image.size() bytes are
    // compared.
    ASSERT_GE(received.size(), static_cast<std::size_t>(image.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(received.data()), image.size()), image);
    EXPECT_EQ(sim.paritiesInBootloader(), "O");
}

TEST_F(ZuvoctlNetworkTest, FlashOverRawTcpIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    const QString path = writeFile(folder, "image.BIN", imageFullOfFF(200));
    // Raw TCP, unlike the RFC 2217 port above.
    const CtlRun run = zuvoctl({"flash", path, "--yes", "--device", server.raw()});
    // Over raw TCP, flash is refused as a usage error on one line, and the simulator gets no byte.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("use rfc2217://") || run.err.contains("as rfc2217://"))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_EQ(sim.bytesReceived(), 0U);
}

// Each fault: status 1, one line in network terms, no hang beyond the documented waits.
TEST_F(ZuvoctlNetworkTest, ServersThatCannotBeUsedAreToldInNetworkTerms) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    // A server that accepts connections and never says a word: the kernel accepts for it.
    const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(mute, 4), 0);
    ASSERT_EQ(::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const QString mutePort = QString::number(ntohs(a.sin_port));
    // A free port with no listener, so a connection to it is refused.
    const quint16 nobody = test::freeLoopbackPorts(1).at(0);

    const struct {
        QString address;
        const char* says;
    } cases[] = {
        {QStringLiteral("rfc2217://127.0.0.1:%1").arg(nobody),
         "refused: is the device server running on 127.0.0.1:"},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(nobody), "refused"},
        {"rfc2217://127.0.0.1:" + mutePort, "did not confirm the line settings"},
        {server.telnetOnly(), "refused COM-port control (for ser2net the accepter needs "
                              "telnet(rfc2217))"},
        {QStringLiteral("rfc2217://no-such-host.invalid:2000"), "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The 15-second limit catches a hang in any of the network waits.
        const CtlRun run = zuvoctl({"status", "--device", c.address}, {}, 15000);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        // The message must not mention USB, since the port is a network one.
        EXPECT_FALSE(run.err.contains("USB")) << run.err.toStdString();
    }
    ::close(mute);
}

TEST_F(ZuvoctlNetworkTest, MalformedAddressesAreUsageErrorsThatShowTheForms) {
    // Each address is malformed: a missing port, a user part, an unclosed bracket, a port above
    // 65535, a blank after the scheme.
    for (const char* address : {"rfc2217://host", "tcp://user@host:1", "tcp://[::1:80",
                                "rfc2217://host:99999", "tcp:// host:1"}) {
        const CtlRun run = zuvoctl({"status", "--device", address});
        EXPECT_EQ(run.exitCode, 2) << address;
        EXPECT_TRUE(run.err.contains("rfc2217://HOST:PORT or tcp://HOST:PORT"))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
    }
}

// The server dies in the middle of a write: the write stops, counts as not verified and names
// the backup; no word goes out twice.
TEST_F(ZuvoctlNetworkSlowAckTest, AServerThatDiesMidWriteEndsItWithItsBackup) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    const QString path = writeFile(folder, "cylinder.ZDF", test::kExampleParameterFile);
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZUVOCTL), {"write", path, "--device", server.rfc2217()});
    // Once three words have been written, the server is killed in the middle of the write.
    ASSERT_TRUE(sim.waitUntil([&] { return wordWrites() >= 3; }, std::chrono::seconds(10)));
    server.kill();
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    // The message must name a backup under the test's data folder, as a ready "zuvoctl restore"
    // command.
    EXPECT_TRUE(err.contains("zuvoctl restore " + folder.filePath("data/ZUVO/backups/")))
        << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    // Keyed on the first four characters of each word write; as many distinct keys as writes means
    // no word went out twice.
    std::set<std::string> distinct;
    int writes = 0;
    for (const std::string& r : sim.requests()) {
        if (r.size() == 8 && r.starts_with("SP") && r.substr(2, 2) != "00") {
            distinct.insert(r.substr(0, 4));
            ++writes;
        }
    }
    EXPECT_EQ(std::size_t(writes), distinct.size()) << "no word twice";
    // Fewer than 36 writes shows the write stopped when the server died, rather than finishing.
    EXPECT_LT(writes, 36);
}

namespace {

class ZuvoctlNetworkPacedTest : public ZuvoctlNetworkTest {
protected:
    ZuvoctlNetworkPacedTest() : ZuvoctlNetworkTest(paced()) {}
    // Sets the simulator's pace option for the interrupted-update test below.
    static sim::SimOptions paced() {
        sim::SimOptions options = standingStill();
        options.pace = true;
        return options;
    }
};

} // namespace

// The connection drops in the middle of the update: zuvoctl ends at once and says the image is
// incomplete.
TEST_F(ZuvoctlNetworkPacedTest, AConnectionThatDropsDuringTheUpdateEndsIt) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    // Sixteen pages of 128 bytes, matching the "/16 pages" progress that the test waits for.
    const QString path = writeFile(folder, "image.BIN", imageFullOfFF(16 * 128));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZUVOCTL),
                  {"flash", path, "--yes", "--no-backup", "--device", server.rfc2217()});
    // A progress line from 2/16 to 9/16 means the update is under way and not yet near its end.
    const QRegularExpression running("^[2-9]/16 pages", QRegularExpression::MultilineOption);
    QString out;
    while (!out.contains(running) && process.waitForReadyRead(10000)) {
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    // Fails if no such progress line arrived before ten seconds passed without output.
    ASSERT_TRUE(out.contains(running)) << out.toStdString();
    server.kill();
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("went away during the update") && err.contains("incomplete"))
        << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    // The simulator must have received less than the whole image.
    EXPECT_LT(sim.receivedImage().size(), 16U * 128U);
}
