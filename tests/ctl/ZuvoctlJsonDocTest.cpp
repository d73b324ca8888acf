// zuvoctl's JSON as its manual documents it: every key the manual lists for a command is in that
// command's output with the documented type, and the output holds no key the manual does not
// list, in a locale with a decimal point and in one with a decimal comma.

#include "ZuvoctlFixture.h"
#include "common/ExampleParameterFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <csignal>

using zuvo::test::CtlRun;
using zuvo::test::writeFile;
using zuvo::test::ZuvoctlTest;

namespace {

struct DocumentedKey {
    QString path; // "inputs.input1", "rows[].parameter"
    QString type; // "number", "number or null", "string", "boolean", "object", "array", "value"
};

// The keys of each command under the manual's JSON OUTPUT: a subsection per command, in it an
// entry per key (".TP", ".B key", ".IR type :").
QMap<QString, QList<DocumentedKey>> documentedKeys() {
    QFile page(QStringLiteral(ZUVOCTL_MAN_PAGE));
    EXPECT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(page.readAll()).split('\n');
    QMap<QString, QList<DocumentedKey>> keys;
    bool inJson = false;
    QString command;
    const QRegularExpression type(R"re(^\.IR "?([a-z ]+?)"? :$)re");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(".SH ")) {
            inJson = line == ".SH JSON OUTPUT";
        } else if (inJson && line.startsWith(".SS ")) {
            command = line.mid(4).replace("\\-", "-");
        } else if (inJson && !command.isEmpty() && line == ".TP" && i + 2 < lines.size() &&
                   lines[i + 1].startsWith(".B ")) {
            const QRegularExpressionMatch match = type.match(lines[i + 2]);
            EXPECT_TRUE(match.hasMatch()) << "no type under " << lines[i + 1].toStdString();
            keys[command] << DocumentedKey{lines[i + 1].mid(3), match.captured(1)};
        }
    }
    return keys;
}

bool hasType(const QJsonValue& value, const QString& type) {
    if (type == "number") {
        return value.isDouble();
    }
    if (type == "number or null") {
        return value.isDouble() || value.isNull();
    }
    if (type == "string") {
        return value.isString();
    }
    if (type == "string or null") {
        return value.isString() || value.isNull();
    }
    if (type == "object or null") {
        return value.isObject() || value.isNull();
    }
    if (type == "array or null") {
        return value.isArray() || value.isNull();
    }
    if (type == "boolean") {
        return value.isBool();
    }
    if (type == "object") {
        return value.isObject();
    }
    if (type == "array") {
        return value.isArray();
    }
    return type == "value" && !value.isUndefined();
}

// Every path of `object` as the manual writes it: "a", "a.b", "a[].b".
void collectPaths(const QJsonObject& object, const QString& prefix, QSet<QString>& paths) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix + it.key();
        paths << path;
        if (it.value().isObject()) {
            collectPaths(it.value().toObject(), path + '.', paths);
        } else if (it.value().isArray()) {
            for (const QJsonValue& element : it.value().toArray()) {
                if (element.isObject()) {
                    collectPaths(element.toObject(), path + "[].", paths);
                }
            }
        }
    }
}

// The values at a documented path: one, or one per element for "list[].key".
QList<QJsonValue> valuesAt(const QJsonObject& object, const QString& path) {
    const qsizetype list = path.indexOf("[].");
    const qsizetype dot = path.indexOf('.');
    if (list >= 0 && list < dot) {
        QList<QJsonValue> values;
        for (const QJsonValue& element : object[path.left(list)].toArray()) {
            values << valuesAt(element.toObject(), path.mid(list + 3));
        }
        return values;
    }
    if (dot >= 0) {
        return valuesAt(object[path.left(dot)].toObject(), path.mid(dot + 1));
    }
    return {object[path]};
}

void expectAsDocumented(const QJsonObject& object, const QList<DocumentedKey>& keys) {
    ASSERT_FALSE(keys.isEmpty());
    QSet<QString> documented;
    for (const DocumentedKey& key : keys) {
        documented << key.path;
        const QList<QJsonValue> values = valuesAt(object, key.path);
        EXPECT_FALSE(values.isEmpty()) << key.path.toStdString() << " has no list elements";
        for (const QJsonValue& value : values) {
            EXPECT_TRUE(hasType(value, key.type))
                << key.path.toStdString() << " is not a " << key.type.toStdString();
        }
    }
    QSet<QString> present;
    collectPaths(object, QString(), present);
    for (const QString& path : present) {
        EXPECT_TRUE(documented.contains(path)) << path.toStdString() << " is not documented";
    }
}

// A controller with every part of a status reply: 28-byte replies, and a version announced in
// an earlier run, so that it comes with the time of its announcement.
class ZuvoctlJsonDocTest : public ZuvoctlTest {
protected:
    ZuvoctlJsonDocTest() : ZuvoctlTest(everyField()) {}
    static zuvo::sim::SimOptions everyField() {
        zuvo::sim::SimOptions options;
        options.status28 = true;
        options.version = 61;
        options.justStarted = true;
        return options;
    }

    // The first line of status --watch --json.
    QJsonObject watchLine() {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(ZUVOCTL), {"status", "--watch", "--json"});
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(5000)) {
            out += process.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        EXPECT_TRUE(process.waitForFinished(5000));
        QJsonParseError error{};
        const QJsonObject line = QJsonDocument::fromJson(out.split('\n').first(), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        return line;
    }
};

TEST_F(ZuvoctlJsonDocTest, EveryCommandsJsonHasTheDocumentedKeysAndNoOthers) {
    const QMap<QString, QList<DocumentedKey>> keys = documentedKeys();
    EXPECT_EQ(keys.keys(), (QStringList{"commission", "diff", "ports", "record", "sector-check",
                                        "status", "test-data"}));
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    ASSERT_EQ(zuvoctl({"status"}).exitCode, 0); // the controller announces its version
    for (const char* name : {"C", "de_DE.UTF-8", "sv_SE.UTF-8"}) {
        SCOPED_TRACE(name);
        locale = QLatin1String(name);
        const struct {
            const char* command;
            QStringList arguments;
            int exitCode;
        } cases[] = {
            {"ports", {"ports", "--json"}, 0},
            {"status", {"status", "--json"}, 0},
            {"diff", {"diff", file, "--json"}, 3},
            {"test-data", {"test-data", "--json"}, 0},
            {"sector-check", {"sector-check", "--json"}, 0},
            {"record", {"record", "--seconds", "1", "--json"}, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            const CtlRun run = zuvoctl(c.arguments);
            ASSERT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
            expectAsDocumented(run.json(), keys[c.command]);
        }
        expectAsDocumented(watchLine(), keys["status"]);
    }
    // Last, since it writes the file to the controller; every optional step, so that every key
    // has its value.
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        locale = QLatin1String(name);
        const CtlRun run =
            zuvoctl({"commission", file, "--serial", QStringLiteral("J-") + name, "--zero", "cw",
                     "--record-seconds", "1", "--report-dir", folder.path(), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        expectAsDocumented(run.json(), keys["commission"]);
    }
}

TEST_F(ZuvoctlJsonDocTest, TheSameThingHasTheSameFormInEveryCommand) {
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    for (const QStringList& port :
         {QStringList{"--port", "COM1"}, QStringList{"--device", simPath()}}) {
        for (const QStringList& command :
             {QStringList{"status", "--json"}, QStringList{"diff", file, "--json"},
              QStringList{"test-data", "--json"}, QStringList{"sector-check", "--json"}}) {
            SCOPED_TRACE((command + port).join(' ').toStdString());
            const QJsonObject json = zuvoctl(command + port).json();
            // The simulator is COM1: named by number or by its path, it is the same port.
            EXPECT_EQ(json["port"], QJsonValue(1));
            EXPECT_EQ(json["device"], QJsonValue(simPath()));
        }
    }
    // The time of the reply, with milliseconds; the angle in counts and in degrees.
    const QJsonObject status = zuvoctl({"status", "--json"}).json();
    const QDateTime time = QDateTime::fromString(status["time"].toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(time.isValid()) << status["time"].toString().toStdString();
    EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(status["angle_deg"].toInt(), status["angle_counts"].toInt() * 360 / 1024);
}

TEST_F(ZuvoctlJsonDocTest, DiffRowsGiveTheFilesValuesAsData) {
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    locale = QStringLiteral("de_DE.UTF-8");
    const CtlRun run = zuvoctl({"diff", file, "--json"});
    ASSERT_EQ(run.exitCode, 3) << run.err.toStdString();
    QMap<QString, QJsonObject> rows;
    for (const QJsonValue& row : run.json()["rows"].toArray()) {
        rows[row["parameter"].toString()] = row.toObject();
    }
    // What the example file says (its hysteresis written with a decimal comma).
    const struct {
        const char* parameter;
        QJsonValue file;
    } cases[] = {
        {"stroke_mm", 500},
        {"turns", 60},
        {"direction", "clockwise"},
        {"hysteresis_mm", 0.25},
        {"switch_position_1_mm", 100.0},
        {"switch_position_3_mm", QJsonValue::Null},
        {"segment_1_outputs", QJsonArray{1}},
        {"segment_2_outputs", QJsonArray{2}},
        {"analog_function", "20_4ma"},
        {"analog_max_mm", 500},
        {"thrust_limit_rpm", 1400},
        {"sensor_position", "motor_axis"},
        {"rush_in_delay_extend_s", 1.2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rows.contains(c.parameter)) << c.parameter;
        EXPECT_EQ(rows[c.parameter]["file"], c.file) << c.parameter;
    }
    EXPECT_EQ(rows.size(), 32);
}

} // namespace
