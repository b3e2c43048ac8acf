#pragma once
#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// Carries out run.command, chosen by a command word, on the run's task.
void RunCommandWord(RunState& run, Task& task);

}  // namespace reelpipe
