#pragma once
#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The moves of the changer codes, on run.source and run.destination (-1: not given). Drives
// count from 0, slots and ports from 1. Only upper bounds are checked here: a failed check ends
// the run with status 2, its message shown only with verbose; anything lower goes to the
// changer, whose refusal is decoded into exitCode.

void MountTape(RunState& run, Task& task);     // 19: slot source into drive destination
void DismountTape(RunState& run, Task& task);  // 20: drive source to slot destination, or home
void TransferTape(RunState& run, Task& task);  // 21: slot source to slot destination
void ExportTape(RunState& run, Task& task);    // 24: slot source to port destination, or the first
void ImportTape(RunState& run, Task& task);    // 25: port source to slot destination, or from
                                               //     the first port into slot source

}  // namespace reelpipe
