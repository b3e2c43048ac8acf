#include "TapeAlert.h"

#include <array>
#include <cstdio>

#include "BigEndian.h"
#include "CommandBuilders.h"
#include "FatalExit.h"
#include "ScsiCommand.h"
#include "TapeAlertMessages.h"

namespace reelpipe {
namespace {

constexpr size_t kPageHeader = 4;
constexpr size_t kParameterHeader = 4;
constexpr size_t kFlags = 64;
constexpr size_t kPageLength = kPageHeader + kFlags * 5;  // 64 parameters of one value byte

}  // namespace

int RequestTapeAlert(RunState& run, Task& task) {
  std::unique_ptr<uint8_t[]> page = run.allocate(kPageLength);
  if (!page) {
    std::fputs("Can't allocate memory for IO buffer manager\n", run.err);
    throw FatalExit{1};
  }
  // The status is not looked at: a drive that sent nothing leaves a page length of 0. But a
  // drive that did not carry the command out (BUSY, ...) has not said it lacks the page.
  const ScsiResult result =
      RunScsiCommand(run, task, BuildLogSenseTapeAlert(page.get(), kPageLength));
  std::fflush(run.err);
  if (result.refused) return 0;

  const uint32_t pageLength = Be16(&page[2]);
  if (pageLength == 0) {
    if (run.verbose) {
      std::fputs("Tape Alert not supported by this drive.\n", run.err);
      std::fflush(run.err);
    }
    throw FatalExit{1};
  }

  std::array<bool, kFlags> flags{};
  size_t offset = kPageHeader;
  uint32_t sum = 0;
  // Only what lies within the page as received is read, whatever its length claims.
  while (offset + kParameterHeader <= kPageLength) {
    const uint32_t code = Be16(&page[offset]);
    const uint32_t length = page[offset + 3];
    if (code == 0) {
      if (run.verbose) {
        std::fputs("No Tape Alert Status to report\n", run.out);
        std::fflush(run.out);
      }
      return 0;
    }
    if (code < kFlags) {
      const size_t value = offset + kParameterHeader;
      flags[code] = length > 0 && value < kPageLength && page[value] != 0;
      std::fprintf(run.err, "Alert[0x%x]=%d\n", code, flags[code] ? 1 : 0);
      std::fflush(run.err);
    }
    offset += length + kParameterHeader;
    sum += length + kParameterHeader;
    if (sum >= pageLength) break;
  }

  for (size_t flag = 0; flag < kFlags; ++flag) {
    if (!flags[flag]) continue;
    std::fprintf(run.err, "TapeAlert[%zu]:%s.\n", flag, tapealert_messages[flag]);
  }
  std::fflush(run.err);
  return 0;
}

}  // namespace reelpipe
