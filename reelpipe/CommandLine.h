#pragma once
#include <cstdint>

#include "RunState.h"

namespace reelpipe {

constexpr int kReleaseMajor = 20;
constexpr int kReleaseMinor = 0;

void Usage(const RunState& run);
void Version(const RunState& run, const char* name);
// A size with an optional k, m or g suffix; the product wraps in 32 bits.
int32_t getsize(const char* text);

// The last path component of a program path.
const char* BaseName(const char* path);

// Reads the arguments after the program path into the run state, block size included.
// "-h", "-V" and a missing "-f" or "-b" value end the run (FatalExit).
void ReadArguments(RunState& run, int argc, char** argv);

}  // namespace reelpipe
