#pragma once
#include "platform/DriveLayer.h"

namespace reelpipe {

// The whole run of reelpipe against a drive layer: reads standard input, writes the standard
// streams, returns the exit status (fatal exits included).
int Main(int argc, char** argv, DriveLayer& drives);

}  // namespace reelpipe
