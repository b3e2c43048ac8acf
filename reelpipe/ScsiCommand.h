#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "CommandTable.h"
#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// One SCSI command over the run's task: its row and what this sending of it fills in.
struct ScsiCommand {
  explicit ScsiCommand(const CommandSpec& row) : spec(&row) { cdb[0] = row.opcode; }

  const CommandSpec* spec;
  std::array<uint8_t, 16> cdb{};  // zero except for what the builder fills in
  uint8_t* data = nullptr;        // one data range, or none
  uint32_t dataLength = 0;
  std::function<void()> beforeExecute;  // runs between the set-up and the execution
};

struct ScsiResult {
  bool executed = false;  // false: the command did not run; status and sense are meaningless
  uint32_t taskStatus = 0;
  SenseData sense{};
  uint64_t transferred = 0;
};

// Sets up and runs the command synchronously. A fatal policy ends the run by throwing FatalExit.
ScsiResult RunScsiCommand(RunState& run, Task& task, const ScsiCommand& command);

}  // namespace reelpipe
