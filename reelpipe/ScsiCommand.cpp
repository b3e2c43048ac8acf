#include "ScsiCommand.h"

#include <cstdio>

#include "FatalExit.h"
#include "RunState.h"
#include "SenseDecoding.h"

namespace reelpipe {
namespace {

FILE* StreamFor(const ScsiCommand& command) {
  switch (command.stream) {
    case MessageStream::Out:
      return gOut;
    case MessageStream::Err:
      return gErr;
    case MessageStream::ByPolicy:
      break;
  }
  return command.onFailure == OnFailure::BannerAndGoOn ? gOut : gErr;
}

void StepFailed(const ScsiCommand& command, const StepText& step, int result) {
  if (step.text == nullptr) return;
  FILE* stream = StreamFor(command);
  std::fputs(step.text, stream);
  if (step.withResultLowByte) std::fprintf(stream, "%x", static_cast<unsigned>(result) & 0xffu);
  std::fputs(command.lineEnd, stream);
  switch (command.onFailure) {
    case OnFailure::ExitWith1:
      throw FatalExit{1};
    case OnFailure::ExitWith2:
      throw FatalExit{2};
    case OnFailure::BannerAndGoOn:
    case OnFailure::MessageAndGoOn:
      break;
  }
}

}  // namespace

void RecordSense(const SenseData& sense) {
  int value = PrintSenseString(sense, false);
  if (value != 0) exitCode = value;
}

ScsiResult RunScsiCommand(Task& task, const ScsiCommand& command) {
  ScsiResult result;

  if (int rc = task.SetCommandDescriptorBlock(command.cdb.data(), command.cdbLength); rc != 0) {
    StepFailed(command, command.cdbFailed, rc);
  }
  auto setRange = [&] {
    if (int rc = task.SetScatterGatherEntries(command.data, command.data ? command.dataLength : 0,
                                              command.data ? command.direction : Direction::None);
        rc != 0) {
      StepFailed(command, command.rangeFailed, rc);
    }
  };
  auto setTimeout = [&] {
    if (!command.timeoutMs) return;
    if (int rc = task.SetTimeoutDuration(*command.timeoutMs); rc != 0) {
      StepFailed(command, command.timeoutFailed, rc);
    }
  };
  if (command.timeoutBeforeRange) {
    setTimeout();
    setRange();
  } else {
    setRange();
    setTimeout();
  }

  if (int rc = task.ExecuteTaskSync(result.sense, result.taskStatus, result.transferred); rc != 0) {
    StepFailed(command, command.executeFailed, rc);
    return ScsiResult{};
  }
  result.executed = true;
  if (command.recordsSense && result.taskStatus == kCheckCondition) RecordSense(result.sense);
  return result;
}

}  // namespace reelpipe
