#pragma once
// Several cylinders at once: one zuvoctl per port, each running the whole sequence on its own
// link in its own process, so that a port that is unplugged, silent or corrupting can disturb
// no other. The station shows their steps as they come, prefixed with the port, then a summary
// table, and ends with the highest exit status of its ports.

#include "ctl/CommissionPlan.h"

namespace zuvo {

int runStation(const CommissionPlan& plan);

} // namespace zuvo
