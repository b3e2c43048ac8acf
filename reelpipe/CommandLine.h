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
// The same size without the wrap, saturated at the int64_t limits, so that a value too large
// for a field can be told from one that wrapped to fit.
int64_t SizeValue(const char* text);

// The last path component of a program path.
const char* BaseName(const char* path);

// Reads the arguments after the program path into the run state: in writer mode the block
// size, in command-word mode the command word and its operand. "-h", "-V" and a missing value
// end the run (FatalExit).
void ReadArguments(RunState& run, int argc, char** argv);

}  // namespace reelpipe
