#pragma once
#include <cstdio>

#include "platform/DriveLayer.h"

namespace reelpipe {

// The whole run of reelpipe against a drive layer: reads standard input, writes out and err,
// returns the exit status (fatal exits included).
int Main(int argc, char** argv, DriveLayer& drives, FILE* out = stdout, FILE* err = stderr);

}  // namespace reelpipe
