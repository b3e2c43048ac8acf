#pragma once
#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// LOG SENSE of the TapeAlert page, then one line per parameter read and one per flag set, on
// standard error. A drive without the page ends the run with status 1.
int RequestTapeAlert(RunState& run, Task& task);

}  // namespace reelpipe
