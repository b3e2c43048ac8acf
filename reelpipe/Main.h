#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/DriveLayer.h"
#include "platform/StandardStreams.h"

namespace reelpipe {

// The two modes: copying standard input to tape, or carrying out one command word.
enum class Mode : uint8_t { CommandWords = 0, Writer = 1 };

// The whole run of reelpipe against a drive layer: reads standard input from streams, prints on
// out and err (out being the stdio side of streams' output) and returns the exit status, fatal
// exits included. reelpipe itself always runs in writer mode.
int Main(int argc, char** argv, DriveLayer& drives, StandardStreams& streams, FILE* out, FILE* err,
         Mode mode = Mode::Writer);

}  // namespace reelpipe
