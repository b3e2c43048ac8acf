#pragma once
#include <cstdint>
#include <cstdio>

namespace reelpipe {

// Process-wide state of one run.
extern uint8_t mttype;          // 1 writer mode, 0 command-word mode
extern int32_t command;
extern bool verbose;
extern bool display;
extern const char* device;
extern int32_t exitCode;
extern int32_t blocklen;        // from MODE SENSE; 0 is variable-block mode
extern uint64_t bytesWritten;

// Where the program writes; the standard streams unless a test redirects them.
extern FILE* gOut;
extern FILE* gErr;

void ResetRunState();

}  // namespace reelpipe
