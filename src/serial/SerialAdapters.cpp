/*
 * Lists USB serial adapters and resolves port paths to the device nodes they reach, reading
 * everything through underRoot so that a test tree can stand in for the system. reachedDevice
 * follows links and maps the result back to a system-style path. stableAdapterPath and
 * presentAdapters both scan the by-id folder in name order and compare the devices the links
 * reach, so both pick the same first link for a device.
 */
#include "serial/SerialAdapters.h"

#include "serial/AdapterName.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace zuvo {

namespace {

bool isRealRoot(const QString& root) {
    // An empty root, or one that cleans to "/" (such as "//"), means the live system, where paths
    // are used unchanged.
    return root.isEmpty() || QDir::cleanPath(root) == QLatin1String("/");
}

// The adapter at this index of `found` whose device is `device`, or found.size().
std::size_t indexOf(const std::vector<SerialAdapter>& found, const QString& device) {
    const auto it = std::find_if(found.begin(), found.end(),
                                 [&](const SerialAdapter& a) { return a.devicePath == device; });
    // Returns found.size() when no adapter has that device, which the caller tests as "not found".
    return static_cast<std::size_t>(it - found.begin());
}

// Sorts ttyUSB10 after ttyUSB9: the name without its trailing digits, then their value.
std::pair<QString, qulonglong> deviceOrder(const QString& device) {
    qsizetype digits = device.size();
    while (digits > 0 && device.at(digits - 1).isDigit()) {
        --digits;
    }
    // ttyUSB10 gives (ttyUSB, 10) and ttyUSB9 gives (ttyUSB, 9), so the pair comparison puts 9
    // first; a name with no trailing digits gets 0.
    return {device.left(digits), device.mid(digits).toULongLong()};
}

} // namespace

QString underRoot(const QString& root, const QString& systemPath) {
    if (isRealRoot(root)) {
        return systemPath;
    }
    // Root /tmp/t and /dev/ttyUSB0 give /tmp/t/dev/ttyUSB0; cleanPath also folds a doubled slash
    // from a root with a trailing slash.
    return QDir::cleanPath(root + QLatin1Char('/') + systemPath);
}

QString reachedDevice(const QString& systemPath, const QString& root) {
    if (systemPath.isEmpty()) {
        return {};
    }
    const QString real = QFileInfo(underRoot(root, systemPath)).canonicalFilePath();
    if (real.isEmpty() || isRealRoot(root)) {
        return real;
    }
    // The root is made canonical as well, so a root reached through a link still matches the
    // prefix of the canonical device path.
    const QString base = QFileInfo(root).canonicalFilePath();
    if (real.startsWith(base + QLatin1Char('/'))) {
        // Strips the root: /tmp/t/dev/ttyUSB0 becomes /dev/ttyUSB0.
        return real.mid(base.size());
    }
    return real;
}

bool isByIdPath(const QString& systemPath) {
    return QDir::cleanPath(systemPath).startsWith(SerialByIdFolder + QLatin1Char('/'));
}

QString stableAdapterPath(const QString& devicePath, const QString& root) {
    if (isByIdPath(devicePath)) {
        // A by-id path is returned as given, without checking what it reaches.
        return devicePath;
    }
    const QString reached = reachedDevice(devicePath, root);
    if (reached.isEmpty()) {
        return devicePath;
    }
    const QDir byId(underRoot(root, SerialByIdFolder));
    for (const QString& link : byId.entryList(QDir::Files | QDir::System, QDir::Name)) {
        const QString path = SerialByIdFolder + QLatin1Char('/') + link;
        if (reachedDevice(path, root) == reached) {
            return path;
        }
    }
    // No by-id link reaches the device, so the node itself is its name.
    return reached;
}

std::vector<SerialAdapter> presentAdapters(const QString& root) {
    std::vector<SerialAdapter> found;
    const QString sys = underRoot(root, QStringLiteral("/sys"));
    const auto add = [&](const QString& device, const QString& byId) {
        if (device.isEmpty()) {
            return;
        }
        const std::size_t at = indexOf(found, device);
        if (at < found.size()) {
            // Several links for one device: keep the first in name order.
            if (found[at].byIdPath.isEmpty()) {
                found[at].byIdPath = byId;
            }
            return;
        }
        found.push_back({device, byId, adapterName(underRoot(root, device), sys)});
    };

    // Links are scanned first, so a device reached by one carries its by-id path; the ttyUSB and
    // ttyACM nodes scanned after that add only devices no link reached.
    const QDir byId(underRoot(root, SerialByIdFolder));
    for (const QString& link : byId.entryList(QDir::Files | QDir::System, QDir::Name)) {
        const QString path = SerialByIdFolder + QLatin1Char('/') + link;
        add(reachedDevice(path, root), path);
    }
    const QDir dev(underRoot(root, QStringLiteral("/dev")));
    for (const QString& node : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                             QDir::Files | QDir::System, QDir::Name)) {
        add(QStringLiteral("/dev/") + node, QString());
    }
    std::sort(found.begin(), found.end(), [](const SerialAdapter& a, const SerialAdapter& b) {
        return deviceOrder(a.devicePath) < deviceOrder(b.devicePath);
    });
    return found;
}

} // namespace zuvo
