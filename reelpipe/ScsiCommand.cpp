#include "ScsiCommand.h"

#include <cstdio>
#include <string_view>

#include "FatalExit.h"
#include "SenseDecoding.h"
#include "TaskStatus.h"

namespace reelpipe {
namespace {

FILE* StreamFor(const RunState& run, const CommandSpec& spec, const StepText& step) {
  MessageStream stream = step.stream != MessageStream::ByPolicy ? step.stream : spec.stream;
  switch (stream) {
    case MessageStream::Out:
      return run.out;
    case MessageStream::Err:
      return run.err;
    case MessageStream::ByPolicy:
      break;
  }
  return spec.onFailure == OnFailure::BannerAndGoOn ? run.out : run.err;
}

void PrintStep(const RunState& run, const CommandSpec& spec, const StepText& step, int result) {
  FILE* stream = StreamFor(run, spec, step);
  std::fputs(step.text, stream);
  if (step.withResultLowByte) std::fprintf(stream, "%x", static_cast<unsigned>(result) & 0xffu);
  std::fputs(step.end ? step.end : spec.lineEnd, stream);
  if (step.detail) std::fprintf(stream, step.detail, result);
  if (stream == run.err) std::fflush(stream);
}

// The command goes on after its message unless its policy ends the run; either way the drive
// may not have done the work, so the run must not end in success.
void AfterFailedStep(RunState& run, const CommandSpec& spec) {
  switch (spec.onFailure) {
    case OnFailure::ExitWith1:
      throw FatalExit{1};
    case OnFailure::ExitWith2:
      throw FatalExit{2};
    case OnFailure::BannerAndGoOn:
    case OnFailure::MessageAndGoOn:
      break;
  }
  run.stepFailed = true;
  if (run.exitCode == 0) run.exitCode = 2;
}

// False when the step's result is not looked at.
bool StepFailed(RunState& run, const CommandSpec& spec, const StepText& step, int result) {
  if (step.text == nullptr) return false;
  PrintStep(run, spec, step, result);
  AfterFailedStep(run, spec);
  return true;
}

// A status other than GOOD or CHECK CONDITION (BUSY, RESERVATION CONFLICT, ...) means the device
// did not carry the command out: its execution failed, and one line says which command and why.
void Refused(RunState& run, const CommandSpec& spec, uint32_t status) {
  const StepText& step = spec.executeFailed;
  FILE* stream = StreamFor(run, spec, step);
  std::string_view text = step.text ? step.text : "";
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty()) std::fprintf(stream, "%.*s ", static_cast<int>(text.size()), text.data());
  std::fprintf(stream, "%s ended with task status %02Xh (%s)%s", spec.name, status,
               TaskStatusName(status), step.end ? step.end : spec.lineEnd);
  if (stream == run.err) std::fflush(stream);
  AfterFailedStep(run, spec);
}

}  // namespace

ScsiResult RunScsiCommand(RunState& run, Task& task, const ScsiCommand& command) {
  const CommandSpec& spec = *command.spec;
  ScsiResult result;

  bool blockSet = true;
  if (int rc = task.SetCommandDescriptorBlock(command.cdb.data(), spec.cdbLength); rc != 0) {
    StepFailed(run, spec, spec.cdbFailed, rc);
    blockSet = false;
  }
  bool rangeSet = true;
  auto setRange = [&] {
    if (int rc = task.SetScatterGatherEntries(command.data, command.data ? command.dataLength : 0,
                                              command.data ? spec.direction : Direction::None);
        rc != 0) {
      StepFailed(run, spec, spec.rangeFailed, rc);
      if (command.data) rangeSet = false;
    }
  };
  auto setTimeout = [&] {
    if (!command.timeoutMs) return;
    if (int rc = task.SetTimeoutDuration(*command.timeoutMs); rc != 0) {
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
  // What the command prints before it runs is printed even when it cannot go out.
  if (command.beforeExecute) command.beforeExecute();
  if (!blockSet || !rangeSet) return ScsiResult{};

  if (int rc = task.ExecuteTaskSync(result.sense, result.taskStatus, result.transferred); rc != 0) {
    StepFailed(run, spec, spec.executeFailed, rc);
    return ScsiResult{};
  }
  if (result.taskStatus != kGood && result.taskStatus != kCheckCondition) {
    Refused(run, spec, result.taskStatus);
    ScsiResult refused;
    refused.refused = true;
    refused.taskStatus = result.taskStatus;
    return refused;
  }
  result.executed = true;
  if (spec.recordsSense && result.taskStatus == kCheckCondition)
    result.decoded = RecordSense(run, result.sense);
  return result;
}

std::unique_ptr<uint8_t[]> AllocateRange(RunState& run, const CommandSpec& spec, size_t size) {
  std::unique_ptr<uint8_t[]> range = run.allocate(size);
  if (!range) {
    if (spec.allocFailed.text) PrintStep(run, spec, spec.allocFailed, 0);
    if (run.exitCode == 0) run.exitCode = 1;
  }
  return range;
}

}  // namespace reelpipe
