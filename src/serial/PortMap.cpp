/*
 * Maps COM numbers to device paths: an override held under the mutex wins, otherwise port n is
 * /dev/ttyUSB(n-1). The global instance is built once and loads overrides from the ZUVO_PORTS
 * environment variable, a comma-separated list of N=PATH entries.
 */
#include "serial/PortMap.h"

namespace zuvo {

PortMap& PortMap::global() {
    static PortMap* map = [] {
        auto* m = new PortMap; // never destroyed: usable until the very end of the program
        m->loadOverrides(qEnvironmentVariable("ZUVO_PORTS"));
        return m;
    }();
    return *map;
}

// Numbers below 1 give an empty PortTie; port 3 without an override resolves to /dev/ttyUSB2 with
// source Default.
PortTie PortMap::resolve(int n) const {
    if (n < 1) {
        return {};
    }
    std::lock_guard lock(mutex_);
    const auto it = overrides_.constFind(n);
    return it != overrides_.constEnd() ? *it : PortTie{defaultPath(n), PortSource::Default};
}

QString PortMap::devicePath(int n) const {
    return resolve(n).path;
}

QString PortMap::defaultPath(int n) {
    return n < 1 ? QString() : QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
}

// Empty paths and the Default source are not stored, so every override carries a non-default
// source.
void PortMap::setOverride(int n, const QString& path, PortSource source) {
    if (n < 1 || path.isEmpty() || source == PortSource::Default) {
        return;
    }
    std::lock_guard lock(mutex_);
    overrides_.insert(n, PortTie{path, source});
}

void PortMap::removeOverride(int n) {
    std::lock_guard lock(mutex_);
    overrides_.remove(n);
}

// Entries without '=', with no number, or outside 1 to 0xFFFF are skipped. A later entry for the
// same number replaces an earlier one; " 2 = /dev/ttyS0 " sets port 2.
void PortMap::loadOverrides(const QString& list) {
    for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        bool ok = false;
        const int n = entry.left(eq).trimmed().toInt(&ok);
        const QString path = entry.mid(eq + 1).trimmed();
        if (ok && n >= 1 && n <= 0xFFFF) {
            setOverride(n, path, PortSource::Environment);
        }
    }
}

void PortMap::clearOverrides() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

// Returns a copy of the paths only, taken under the lock, so callers iterate without holding it.
QMap<int, QString> PortMap::overrides() const {
    std::lock_guard lock(mutex_);
    QMap<int, QString> paths;
    for (auto it = overrides_.cbegin(); it != overrides_.cend(); ++it) {
        paths.insert(it.key(), it->path);
    }
    return paths;
}

} // namespace zuvo
