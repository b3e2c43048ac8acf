#pragma once
#include <cstdint>
#include <string>

#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The line for a sense key and ASC/ASCQ pair, as PrintSenseString prints it.
std::string SenseString(const SenseData& sense, bool withCodes);
// Prints the line when verbose is set and the key is not 0; returns the key, or 99 for 00h/01h.
int PrintSenseString(const RunState& run, const SenseData& sense, bool withCodes);
// Stores a decoded CHECK CONDITION in run.exitCode and returns it. A value of 0 never wipes an
// earlier failure.
int RecordSense(RunState& run, const SenseData& sense);

}  // namespace reelpipe
