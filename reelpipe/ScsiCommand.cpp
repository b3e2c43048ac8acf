#include "ScsiCommand.h"

#include <cstdio>

#include "FatalExit.h"
#include "SenseDecoding.h"

namespace reelpipe {
namespace {

FILE* StreamFor(const RunState& run, const CommandSpec& spec) {
  switch (spec.stream) {
    case MessageStream::Out:
      return run.out;
    case MessageStream::Err:
      return run.err;
    case MessageStream::ByPolicy:
      break;
  }
  return spec.onFailure == OnFailure::BannerAndGoOn ? run.out : run.err;
}

void StepFailed(const RunState& run, const CommandSpec& spec, const StepText& step, int result) {
  if (step.text == nullptr) return;
  FILE* stream = StreamFor(run, spec);
  std::fputs(step.text, stream);
  if (step.withResultLowByte) std::fprintf(stream, "%x", static_cast<unsigned>(result) & 0xffu);
  std::fputs(step.end ? step.end : spec.lineEnd, stream);
  if (step.detail) std::fprintf(stream, step.detail, result);
  switch (spec.onFailure) {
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

ScsiResult RunScsiCommand(RunState& run, Task& task, const ScsiCommand& command) {
  const CommandSpec& spec = *command.spec;
  ScsiResult result;

  if (int rc = task.SetCommandDescriptorBlock(command.cdb.data(), spec.cdbLength); rc != 0) {
    StepFailed(run, spec, spec.cdbFailed, rc);
  }
  auto setRange = [&] {
    if (int rc = task.SetScatterGatherEntries(command.data, command.data ? command.dataLength : 0,
                                              command.data ? spec.direction : Direction::None);
        rc != 0) {
      StepFailed(run, spec, spec.rangeFailed, rc);
    }
  };
  auto setTimeout = [&] {
    if (!spec.timeoutMs) return;
    if (int rc = task.SetTimeoutDuration(*spec.timeoutMs); rc != 0) {
      StepFailed(run, spec, spec.timeoutFailed, rc);
    }
  };
  if (spec.timeoutBeforeRange) {
    setTimeout();
    setRange();
  } else {
    setRange();
    setTimeout();
  }

  if (command.beforeExecute) command.beforeExecute();
  if (int rc = task.ExecuteTaskSync(result.sense, result.taskStatus, result.transferred); rc != 0) {
    StepFailed(run, spec, spec.executeFailed, rc);
    return ScsiResult{};
  }
  result.executed = true;
  if (spec.recordsSense && result.taskStatus == kCheckCondition) RecordSense(run, result.sense);
  return result;
}

}  // namespace reelpipe
