#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "platform/DriveLayer.h"

namespace reelpipe {

// How a command handles a set-up or execution step that fails.
enum class OnFailure {
  ExitWith1,        // message on standard error, exit status 1
  ExitWith2,        // message on standard error, exit status 2
  BannerAndGoOn,    // banner (standard output unless the command says otherwise), go on
  MessageAndGoOn,   // message on standard error, go on
};

enum class MessageStream { ByPolicy, Out, Err };

// What a failed step prints. A step without text has its result ignored.
struct StepText {
  const char* text = nullptr;
  bool withResultLowByte = false;   // followed by the low byte of the result in hexadecimal
};

// One SCSI command over the run's task. The block is zero except for what the caller fills in.
struct ScsiCommand {
  std::array<uint8_t, 16> cdb{};
  int cdbLength = 6;
  uint8_t* data = nullptr;   // one data range, or none
  uint32_t dataLength = 0;
  Direction direction = Direction::None;
  std::optional<uint32_t> timeoutMs;   // none: the task keeps the previous command's time-out
  bool timeoutBeforeRange = false;
  bool recordsSense = false;           // a CHECK CONDITION is decoded into exitCode
  OnFailure onFailure = OnFailure::BannerAndGoOn;
  MessageStream stream = MessageStream::ByPolicy;
  const char* lineEnd = "\n\n";
  StepText cdbFailed;
  StepText rangeFailed;
  StepText timeoutFailed;
  StepText executeFailed;
};

struct ScsiResult {
  bool executed = false;   // false: the command did not run; status and sense are meaningless
  uint32_t taskStatus = 0;
  SenseData sense{};
  uint64_t transferred = 0;
};

// Sets up and runs the command synchronously. A fatal policy ends the run by throwing FatalExit.
ScsiResult RunScsiCommand(Task& task, const ScsiCommand& command);

// Stores a decoded CHECK CONDITION. A value of 0 never wipes an earlier failure.
void RecordSense(const SenseData& sense);

}  // namespace reelpipe
