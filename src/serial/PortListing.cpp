/*
 * Lists ports by walking COM1 to `highest`, plus any higher number the map overrides, and resolves
 * each through the port map. Each entry is then filled from the system tree under root. Network
 * addresses are only parsed, never connected. Device paths are resolved to the node they reach,
 * matched against the present adapters for a by-id name, and given an adapter name from sysfs.
 * formatPortListing then lays the entries out in columns padded to the widest cell.
 */
#include "serial/PortListing.h"

#include "serial/AdapterName.h"
#include "serial/NetworkAddress.h"
#include "serial/SerialAdapters.h"

#include <QStringList>

#include <algorithm>

namespace zuvo {

std::vector<PortListEntry> listPorts(const PortMap& map, int highest) {
    return listPorts(map, highest, QStringLiteral("/"));
}

std::vector<PortListEntry> listPorts(const PortMap& map, int highest, const QString& root) {
    QList<int> numbers;
    for (int n = 1; n <= highest; ++n) {
        numbers << n;
    }
    // Overrides at or below `highest` are already listed, so only higher ones are added and no
    // number appears twice; these follow in ascending key order.
    for (const int n : map.overrides().keys()) {
        if (n > highest) {
            numbers << n;
        }
    }
    // Read once for all entries, not per port.
    const std::vector<SerialAdapter> adapters = presentAdapters(root);
    const QString sys = underRoot(root, QStringLiteral("/sys"));

    std::vector<PortListEntry> entries;
    for (const int n : numbers) {
        PortListEntry e;
        e.number = n;
        const PortTie tie = map.resolve(n);
        e.configuredPath = tie.path;
        e.source = tie.source;
        if (isNetworkPortName(e.configuredPath)) {
            const NetworkAddressParse parsed = parseNetworkAddress(e.configuredPath);
            e.network = true;
            e.devicePath = e.configuredPath;
            // `present` stays false for a network entry; `network` is what makes the formatter
            // show this label instead of "not present".
            e.adapterName = !parsed.address ? QStringLiteral("not a usable address")
                            : parsed.address->scheme == NetworkScheme::Rfc2217
                                ? QStringLiteral("device server, RFC 2217")
                                : QStringLiteral("device server, raw TCP");
            entries.push_back(e);
            continue;
        }
        const QString reached = reachedDevice(e.configuredPath, root);
        e.present = !reached.isEmpty();
        e.devicePath = e.present ? reached : e.configuredPath;
        // A configured by-id path is kept even when absent; otherwise the reached node is matched
        // by its device path against the present adapters.
        if (isByIdPath(e.configuredPath)) {
            e.byIdPath = e.configuredPath;
        } else if (e.present) {
            const auto it =
                std::find_if(adapters.begin(), adapters.end(),
                             [&](const SerialAdapter& a) { return a.devicePath == reached; });
            if (it != adapters.end()) {
                e.byIdPath = it->byIdPath;
            }
        }
        if (e.present) {
            e.adapterName = adapterName(underRoot(root, reached), sys);
        }
        entries.push_back(e);
    }
    return entries;
}

bool isTied(const PortListEntry& entry) {
    return isByIdPath(entry.configuredPath);
}

QString formatPortListing(const std::vector<PortListEntry>& entries) {
    std::vector<QStringList> rows;
    for (const PortListEntry& e : entries) {
        QStringList row{QStringLiteral("COM%1").arg(e.number), e.devicePath,
                        e.present || e.network
                            ? (e.adapterName.isEmpty() ? QStringLiteral("-") : e.adapterName)
                            : QStringLiteral("not present"),
                        e.byIdPath.isEmpty() ? QStringLiteral("-") : e.byIdPath};
        if (isTied(e)) {
            row << QStringLiteral("(tied)");
        }
        rows.push_back(row);
    }
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows differ in length, since only tied rows have a fifth cell, so a column's width
            // is added when the first row that long appears.
            if (widths.size() <= static_cast<std::size_t>(i)) {
                widths.push_back(0);
            }
            widths[i] = std::max(widths[i], row.at(i).size());
        }
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Every cell but the last is padded to its column's widest cell plus two spaces: with
            // a first column 4 wide, "COM1" becomes "COM1  ", so each row's next cell starts at
            // the same place.
            line += i + 1 < row.size() ? row.at(i).leftJustified(widths[i] + 2) : row.at(i);
        }
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace zuvo
