#pragma once
#include <cstdint>
#include <string>

#include "platform/DriveLayer.h"

namespace reelpipe {

// The line for a sense key and ASC/ASCQ pair, as PrintSenseString prints it.
std::string SenseString(const SenseData& sense, bool withCodes);
// Prints the line when verbose is set and the key is not 0; returns the key, or 99 for 00h/01h.
int PrintSenseString(const SenseData& sense, bool withCodes);

}  // namespace reelpipe
