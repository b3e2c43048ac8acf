#include "ScsiCommand.h"

#include <gtest/gtest.h>

#include "FakeTask.h"
#include "FatalExit.h"
#include "RunState.h"

namespace reelpipe {
namespace {

using testing::CapturedStreams;
using testing::FakeStep;
using testing::FakeTask;

struct FreshRunState {
  FreshRunState() { ResetRunState(); }
  ~FreshRunState() { ResetRunState(); }
};

class ScsiCommandTest : public ::testing::Test {
 protected:
  ScsiCommand Locate() {
    ScsiCommand command;
    command.cdb[0] = 0x2B;
    command.cdbLength = 10;
    command.recordsSense = true;
    command.cdbFailed.text = "cdb refused";
    command.executeFailed.text = "not run";
    return command;
  }

  FreshRunState fresh;
  FakeTask task;
  CapturedStreams streams;
};

TEST_F(ScsiCommandTest, CommandWithoutDataOrTimeoutKeepsThePreviousTimeout) {
  task.SetTimeoutDuration(1234);
  ScsiResult result = RunScsiCommand(task, Locate());
  ASSERT_TRUE(result.executed);
  ASSERT_EQ(task.sent.size(), 1u);
  EXPECT_EQ(task.sent[0].cdb, std::vector<uint8_t>({0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(task.sent[0].direction, Direction::None);
  EXPECT_EQ(task.sent[0].length, 0u);
  EXPECT_EQ(task.sent[0].timeoutMs, 1234u);
  EXPECT_EQ(task.stepOrder, std::vector<std::string>({"timeout", "cdb", "range", "execute"}));
}

TEST_F(ScsiCommandTest, MessageAndGoOnStillRunsTheCommand) {
  ScsiCommand command = Locate();
  command.onFailure = OnFailure::MessageAndGoOn;
  task.failures[{0x2B, 1}] = {FakeStep::Cdb, 5};
  task.failures[{0x2B, 2}] = {FakeStep::Execute, 5};
  task.checks[{0x2B, 1}] = {0x05, 0x24, 0x00};

  EXPECT_TRUE(RunScsiCommand(task, command).executed);
  EXPECT_EQ(exitCode, 5);
  EXPECT_FALSE(RunScsiCommand(task, command).executed);
  EXPECT_EQ(streams.Err(), "cdb refused\n\nnot run\n\n");
  EXPECT_EQ(streams.Out(), "");
}

TEST_F(ScsiCommandTest, BannersGoWhereTheCommandSays) {
  ScsiCommand command = Locate();
  command.stream = MessageStream::Err;
  command.lineEnd = "\n";
  task.failures[{0x2B, 1}] = {FakeStep::Cdb, 5};
  RunScsiCommand(task, command);
  EXPECT_EQ(streams.Err(), "cdb refused\n");
  EXPECT_EQ(streams.Out(), "");
}

TEST_F(ScsiCommandTest, CheckConditionIsRecordedOnlyWhenAsked) {
  ScsiCommand command = Locate();
  command.recordsSense = false;
  task.checks[{0x2B, 1}] = {0x03, 0x11, 0x00};
  ScsiResult result = RunScsiCommand(task, command);
  EXPECT_EQ(result.taskStatus, kCheckCondition);
  EXPECT_EQ(result.sense[2], 0x03);
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace reelpipe
