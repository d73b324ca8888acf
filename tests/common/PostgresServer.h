#pragma once
// A real PostgreSQL server of the test's own: a fresh cluster in a temporary folder, listening
// only on a Unix socket in that folder (no TCP port), with a password for its one user. It runs
// as an unprivileged user when the tests run as root (initdb refuses root) and stops with the
// object. Used by the record store's tests and anything else that records runs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvo::test {

class PostgresServer {
public:
    static constexpr const char* kUser = "zuvo";
    static constexpr const char* kPassword = "secret's \"pass\"";

    PostgresServer() {
        binFolder_ = postgresBinFolder();
        if (binFolder_.isEmpty()) {
            absent_ = true;
            problem_ = QStringLiteral("PostgreSQL is not installed: scripts/deps installs it");
            return;
        }
        if (!folder_.isValid()) {
            problem_ = QStringLiteral("no temporary folder");
            return;
        }
        if (!prepareOwner()) {
            return;
        }
        QFile password(folder_.filePath(QStringLiteral("password")));
        if (!password.open(QIODevice::WriteOnly) || password.write(kPassword) < 0) {
            problem_ = QStringLiteral("cannot write the password file");
            return;
        }
        password.close();
        if (!handOver(password.fileName())) {
            return;
        }
        QProcess initdb;
        initdb.setProcessChannelMode(QProcess::MergedChannels);
        startAsOwner(initdb, binFolder_ + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"),
                      QString::fromLatin1(kUser), QStringLiteral("--pwfile"), password.fileName(),
                      QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                      QStringLiteral("--no-sync")});
        if (!initdb.waitForFinished(120000) || initdb.exitCode() != 0) {
            problem_ = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll());
            return;
        }
        start();
    }

    ~PostgresServer() { stop(); }

    // Starts the server (again, after stop()); false when it did not come up.
    bool start() {
        stop();
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(folder_.filePath(QStringLiteral("server.log")),
                                      QIODevice::Append);
        startAsOwner(server_, binFolder_ + QStringLiteral("/postgres"),
                     {QStringLiteral("-D"), dataFolder(), QStringLiteral("-k"), folder_.path(),
                      QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                      QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                      QStringLiteral("max_connections=40")});
        const QString pidFile = dataFolder() + QStringLiteral("/postmaster.pid");
        for (int i = 0; i < 1500 && server_.state() != QProcess::NotRunning; ++i) {
            QFile pid(pidFile);
            if (pid.open(QIODevice::ReadOnly) && pid.readAll().contains("ready")) {
                ready_ = true;
                return true;
            }
            QThread::msleep(20);
        }
        QFile log(folder_.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        problem_ =
            QStringLiteral("postgres did not start: ") + QString::fromLocal8Bit(log.readAll());
        return false;
    }

    // A fast shutdown: the server ends its clients' connections and stops.
    void stop() {
        ready_ = false;
        if (server_.state() != QProcess::NotRunning) {
            ::kill(pid_t(server_.processId()), SIGINT);
            if (!server_.waitForFinished(30000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    bool ready() const { return ready_; }
    // True when the server's programs are not installed: the test is skipped then.
    bool absent() const { return absent_; }
    const QString& problem() const { return problem_; }

    // The URL of `database` (made by createDatabase) with the right password, or `password`.
    QString url(const QString& database = QStringLiteral("postgres"),
                const QString& password = QString::fromUtf8(kPassword)) const {
        return QStringLiteral("postgresql://%1:%2@/%3?host=%4")
            .arg(QString::fromLatin1(kUser), QString::fromLatin1(QUrl::toPercentEncoding(password)),
                 database, folder_.path());
    }
    QString socketFolder() const { return folder_.path(); }

    // A new database; false when it could not be made. `name` is a plain identifier.
    bool createDatabase(const QString& name) {
        QProcess createdb;
        createdb.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(kPassword));
        createdb.setProcessEnvironment(environment);
        createdb.start(binFolder_ + QStringLiteral("/createdb"),
                       {QStringLiteral("-h"), folder_.path(), QStringLiteral("-U"),
                        QString::fromLatin1(kUser), name});
        return createdb.waitForFinished(60000) && createdb.exitCode() == 0;
    }

private:
    static QString postgresBinFolder() {
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(found.begin(), found.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& version : found) {
            const QString bin = versions.filePath(version) + QStringLiteral("/bin");
            if (QFile::exists(bin + QStringLiteral("/initdb")) &&
                QFile::exists(bin + QStringLiteral("/postgres"))) {
                return bin;
            }
        }
        return {};
    }

    QString dataFolder() const { return folder_.filePath(QStringLiteral("data")); }

    // As root, the server runs as nobody: the folder becomes that user's.
    bool prepareOwner() {
        if (::geteuid() != 0) {
            return true;
        }
        const passwd* user = ::getpwnam("nobody");
        if (!user) {
            problem_ = QStringLiteral("no user nobody to run the server as");
            return false;
        }
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        asOther_ = true;
        return handOver(folder_.path());
    }

    bool handOver(const QString& path) {
        if (asOther_ && ::chown(QFile::encodeName(path).constData(), uid_, gid_) != 0) {
            problem_ = QStringLiteral("cannot hand %1 to the server's user").arg(path);
            return false;
        }
        return true;
    }

    void startAsOwner(QProcess& process, const QString& program, const QStringList& arguments) {
        if (!asOther_) {
            process.start(program, arguments);
            return;
        }
        // setpriv execs the program itself, so the process is the server and its signals reach it.
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(uid_),
                                  QStringLiteral("--regid=%1").arg(gid_),
                                  QStringLiteral("--clear-groups"), program} +
                          arguments);
    }

    QTemporaryDir folder_;
    QString binFolder_;
    QProcess server_;
    bool ready_ = false;
    bool absent_ = false;
    bool asOther_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString problem_;
};

} // namespace zuvo::test
