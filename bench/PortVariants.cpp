/*
 * Runs a measurement against a simulator paced at 9600 baud, after aiming the port map's COM1 at
 * whatever port the caller derives from the simulator's device path.
 */
#include "PortVariants.h"

#include "serial/PortMap.h"
#include "tests/gui/SimulatedLink.h"

namespace zuvo::bench {

double onPacedSimulator(const PortForDevice& portFor,
                        const std::function<double(test::SimulatedLink&)>& measure) {
    sim::SimOptions options;
    options.pace = true;
    test::SimulatedLink link(options);
    const std::optional<QString> port = portFor(QString::fromStdString(link.sim.slavePath()));
    if (!port) {
        // Callers treat 0 as failure; they return early on ms <= 0.
        return 0;
    }
    PortMap::global().setOverride(1, *port);
    return measure(link);
}

} // namespace zuvo::bench
