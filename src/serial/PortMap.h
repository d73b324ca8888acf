// Maps the program's port numbers (COMn) to device paths.
#pragma once

#include <QMap>
#include <QString>
#include <mutex>

namespace zuvo {

// The COM numbers where a port is looked for: the start-up probe, the COM-port dialog's list and
// the port listings.
inline constexpr int kFirstUsualPort = 1;
inline constexpr int kLastUsualPort = 8;

// Where the device of a COM number comes from, weakest first.
enum class PortSource {
    Default,     // /dev/ttyUSB{n-1}
    Settings,    // the settings file's [Ports] section, or a tie made in the COM-port dialog
    Program,     // set by the running program (a device given on its command line)
    Environment, // ZUVO_PORTS
};

// The device a COM number reaches and why.
struct PortTie {
    QString path;
    PortSource source = PortSource::Default;
    bool operator==(const PortTie&) const = default;
};

class PortMap {
public:
    // The program-wide map; starts with the overrides of the environment variable ZUVO_PORTS.
    static PortMap& global();

    // The device of COMn and where that comes from: an override, else the default. The one
    // answer for every place that opens, lists or shows a port; an empty path for n < 1.
    PortTie resolve(int n) const;
    // The path of resolve(n).
    QString devicePath(int n) const;
    // The device of COMn without an override: /dev/ttyUSB{n-1}; empty for n < 1.
    static QString defaultPath(int n);
    void setOverride(int n, const QString& path, PortSource source = PortSource::Program);
    // COMn back to its default.
    void removeOverride(int n);
    // Adds the overrides of ZUVO_PORTS, a list such as "1=/dev/pts/7,2=/dev/ttyACM0"; bad
    // entries are skipped.
    void loadOverrides(const QString& list);
    void clearOverrides();
    // The COM numbers that have an override, with their devices.
    QMap<int, QString> overrides() const;

private:
    mutable std::mutex mutex_;
    QMap<int, PortTie> overrides_;
};

} // namespace zuvo
