#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CommandTable.h"
#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// One SCSI command over the run's task: its row and what this sending of it fills in.
struct ScsiCommand {
  explicit ScsiCommand(const CommandSpec& row) : spec(&row), timeoutMs(row.timeoutMs) {
    cdb[0] = row.opcode;
  }

  const CommandSpec* spec;
  std::array<uint8_t, 16> cdb{};  // zero except for what the builder fills in
  uint8_t* data = nullptr;        // one data range, or none
  uint32_t dataLength = 0;
  std::function<void()> beforeExecute;  // runs after the set-up, also when nothing goes out
  std::optional<uint32_t> timeoutMs;    // the row's, unless the caller gives its own
};

struct ScsiResult {
  bool executed = false;  // false: the command did not run; status and sense are meaningless
  bool refused = false;   // it ran, but the device did not carry it out (taskStatus says why)
  uint32_t taskStatus = 0;
  SenseData sense{};
  uint64_t transferred = 0;
  int decoded = 0;  // a recorded CHECK CONDITION's value (sense key, or 99), else 0
};

// Sets up and runs the command synchronously. A fatal policy ends the run by throwing FatalExit.
// A task status other than GOOD or CHECK CONDITION is a failed execution, for every command.
// A command whose block (or, for a data command, whose data range) was refused is not run: the
// task would otherwise run what the previous command left on it.
ScsiResult RunScsiCommand(RunState& run, Task& task, const ScsiCommand& command);

// A zeroed data range of size bytes for the command, or null after its banner: a command must
// not go out without its range, and the run must not then end in success.
std::unique_ptr<uint8_t[]> AllocateRange(RunState& run, const CommandSpec& spec, size_t size);

}  // namespace reelpipe
