#pragma once
// A real ser2net on the loopback interface, with a configuration of its own, serving one device
// three ways: RFC 2217, raw TCP, and Telnet without COM-port control (a server that refuses line
// settings). Killed with the object. Used by the tests and by zuvo-bench.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zuvo::test {

// Ports on the loopback interface that nothing listens on now, all different.
inline std::vector<quint16> freeLoopbackPorts(int count) {
    std::vector<int> sockets;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
            ports.push_back(ntohs(a.sin_port));
        }
        sockets.push_back(fd);
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    return ports;
}

// True once something listens on the loopback port (read from /proc, so that no connection
// makes the server open its device).
inline bool listening(quint16 port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString wanted = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Field 4 is the state; 0A is LISTEN.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && (fields[1] + ' ').toUpper().endsWith(wanted.toLatin1()) &&
                fields[3] == "0A") {
                return true;
            }
        }
    }
    return false;
}

class Ser2netServer {
public:
    explicit Ser2netServer(const QString& device) {
        const std::vector<quint16> ports = freeLoopbackPorts(3);
        if (ports.size() != 3) {
            problem_ = QStringLiteral("no free loopback ports");
            return;
        }
        rfc2217Port_ = ports[0];
        rawPort_ = ports[1];
        telnetPort_ = ports[2];
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty()) {
            problem_ = QStringLiteral("ser2net is not installed: scripts/deps installs it");
            return;
        }
        QFile config(folder_.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly)) {
            problem_ = QStringLiteral("cannot write the ser2net configuration");
            return;
        }
        const QString connector = QStringLiteral("serialdev,%1,9600n81,local").arg(device);
        // As the README advises: replies go on at once (no waiting for more characters) and
        // without Nagle's delay.
        config.write(QStringLiteral("%YAML 1.1\n---\n"
                                    "connection: &rfc2217\n"
                                    "  accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1,%1\n"
                                    "  connector: %4\n"
                                    "  options:\n"
                                    "    chardelay: false\n"
                                    "connection: &raw\n"
                                    "  accepter: tcp(nodelay),127.0.0.1,%2\n"
                                    "  connector: %4\n"
                                    "  options:\n"
                                    "    chardelay: false\n"
                                    "connection: &telnet\n"
                                    "  accepter: telnet,tcp,127.0.0.1,%3\n"
                                    "  connector: %4\n")
                         .arg(rfc2217Port_)
                         .arg(rawPort_)
                         .arg(telnetPort_)
                         .arg(connector)
                         .toUtf8());
        config.close();
        program_ = program;
        configPath_ = config.fileName();
        start();
    }

    // Starts the server (again, after kill()) on the same ports; false when it did not come up.
    bool start() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program_, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"),
                                  configPath_, QStringLiteral("-P"),
                                  folder_.filePath(QStringLiteral("ser2net.pid"))});
        for (int i = 0;
             i < 250 && !(listening(rfc2217Port_) && listening(rawPort_) && listening(telnetPort_));
             ++i) {
            if (process_.state() == QProcess::NotRunning) {
                break;
            }
            QThread::msleep(20);
        }
        ready_ = listening(rfc2217Port_) && listening(rawPort_) && listening(telnetPort_);
        if (!ready_) {
            problem_ = QStringLiteral("ser2net did not start: ") +
                       QString::fromLocal8Bit(process_.readAll());
        }
        return ready_;
    }

    ~Ser2netServer() { kill(); }

    bool ready() const { return ready_; }
    // Why it is not ready.
    const QString& problem() const { return problem_; }
    QString rfc2217() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfc2217Port_); }
    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort_); }
    // Telnet without COM-port control: it refuses every line setting.
    QString telnetOnly() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort_); }

    // The server dies at once, as a crashed box or a pulled cable would leave it.
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir folder_;
    QString program_;
    QString configPath_;
    quint16 rfc2217Port_ = 0;
    quint16 rawPort_ = 0;
    quint16 telnetPort_ = 0;
    QProcess process_;
    bool ready_ = false;
    QString problem_;
};

} // namespace zuvo::test
