/*
 * Defines process-wide copies of the run settings and of the gOut and gErr streams. ResetRunState
 * sets each of them back to its initial value.
 */
#include "RunState.h"

namespace reelpipe {

uint8_t mttype = 1;
int32_t command = 0;
bool verbose = false;
bool display = false;
const char* device = "ntape0";
int32_t exitCode = 0;
int32_t blocklen = 0;
uint64_t bytesWritten = 0;
FILE* gOut = stdout;
FILE* gErr = stderr;

void ResetRunState() {
  mttype = 1;
  command = 0;
  verbose = false;
  display = false;
  device = "ntape0";
  exitCode = 0;
  blocklen = 0;
  bytesWritten = 0;
  gOut = stdout;
  gErr = stderr;
}

}  // namespace reelpipe
