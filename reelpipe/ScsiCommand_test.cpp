/*
 * Runs RunScsiCommand against an emulated drive whose config names, per command kind and call
 * number, a set-up step to fail or a sense to return with CHECK CONDITION. The tests check what
 * reaches the task, which stream each message goes to, and the exit code left in the run. They
 * also check that a command whose block or data range was refused never executes. kLocate is the
 * base row that each test copies and adjusts.
 */
#include "ScsiCommand.h"

#include <gtest/gtest.h>

#include "FatalExit.h"
#include "OperationCodes.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

using emu::CommandKind;
using emu::DriveConfig;
using emu::FailStep;
using testing::DriveBench;

// A ten-byte command without data or time-out of its own, as positioning commands are.
const CommandSpec kLocate{
    .opcode = op::kLocate10,
    .name = "LOCATE(10)",
    .cdbLength = 10,
    .direction = Direction::None,
    .timeoutMs = std::nullopt,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = {"cdb refused"},
    .executeFailed = {"not run"},
};

TEST(ScsiCommand, CommandWithoutDataOrTimeoutKeepsThePreviousTimeout) {
  DriveBench bench;
  bench.task().SetTimeoutDuration(1234);
  ScsiResult result = RunScsiCommand(bench.run, bench.task(), ScsiCommand(kLocate));
  ASSERT_TRUE(result.executed);
  ASSERT_EQ(bench.task().sent.size(), 1u);
  // Only byte 0 is filled, from the row's opcode; the ten bytes sent come from cdbLength, not from
  // the 16-byte array.
  EXPECT_EQ(bench.task().sent[0].cdb, std::vector<uint8_t>({0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bench.task().sent[0].direction, Direction::None);
  EXPECT_EQ(bench.task().sent[0].length, 0u);
  EXPECT_EQ(bench.drive().lastTimeout(), 1234u);
  // The leading "timeout" is the test's own set-up call. RunScsiCommand adds none because the row
  // has no time-out, yet it still calls the range step, with no data and direction None.
  EXPECT_EQ(bench.task().stepOrder,
            std::vector<std::string>({"timeout", "cdb", "range", "execute"}));
}

TEST(ScsiCommand, RefusedBlockIsNeverRunAndTheRunDoesNotEndInSuccess) {
  CommandSpec spec = kLocate;
  spec.onFailure = OnFailure::MessageAndGoOn;
  DriveConfig config;
  config.fails = {{CommandKind::Locate, 2, FailStep::Cdb},
                  {CommandKind::Locate, 3, FailStep::Timeout},
                  {CommandKind::Locate, 4, FailStep::Execute}};
  config.checks = {{CommandKind::Locate, 5, 0x00, 0x00, 0x02}};
  // Set before each ScsiCommand is built, so every command carries 1000 ms and reaches the
  // time-out step that call 3 fails.
  spec.timeoutMs = 1000;
  spec.timeoutFailed = {"timeout refused"};
  DriveBench bench(config);

  EXPECT_TRUE(RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec)).executed);
  EXPECT_EQ(bench.run.exitCode, 0);
  // The task still holds the first block: running it again would repeat that command.
  EXPECT_FALSE(RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec)).executed);
  EXPECT_EQ(bench.task().Executed(op::kLocate10).size(), 1u);
  // MessageAndGoOn does not end the run, so AfterFailedStep sets exitCode to 2 instead.
  EXPECT_EQ(bench.run.exitCode, 2);
  // A refused time-out still lets the command run, with the one set before.
  EXPECT_TRUE(RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec)).executed);
  EXPECT_FALSE(RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec)).executed);
  // A warning that decodes to 0 does not wipe the failure.
  EXPECT_TRUE(RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec)).executed);
  // Call 5 ends in CHECK CONDITION with key 0 and ASC/ASCQ 00h/02h. That decodes to 0, so
  // RecordSense leaves the 2.
  EXPECT_EQ(bench.run.exitCode, 2);
  // Every message goes to standard error because the policy is not BannerAndGoOn; the key-0 sense
  // prints nothing.
  EXPECT_EQ(bench.streams.Err(), "cdb refused\n\ntimeout refused\n\nnot run\n\n");
  EXPECT_EQ(bench.streams.Out(), "");
}

TEST(ScsiCommand, DataCommandWithoutItsRangeIsNotRun) {
  CommandSpec spec = kLocate;
  spec.direction = Direction::FromDevice;
  spec.rangeFailed = {"range refused"};
  DriveConfig config;
  config.fails = {{CommandKind::Locate, 1, FailStep::Range}};
  DriveBench bench(config);
  uint8_t data[8] = {};
  ScsiCommand command(spec);
  command.data = data;
  command.dataLength = sizeof data;
  EXPECT_FALSE(RunScsiCommand(bench.run, bench.task(), command).executed);
  EXPECT_TRUE(bench.task().Executed(op::kLocate10).empty());
  // kLocate's BannerAndGoOn policy sends the banner to standard output.
  EXPECT_EQ(bench.streams.Out(), "range refused\n\n");
  EXPECT_EQ(bench.run.exitCode, 2);
}

TEST(ScsiCommand, BannersGoWhereTheCommandSays) {
  CommandSpec spec = kLocate;
  spec.stream = MessageStream::Err;
  spec.lineEnd = "\n";
  DriveConfig config;
  config.fails = {{CommandKind::Locate, 1, FailStep::Cdb}};
  DriveBench bench(config);
  RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec));
  // The row's Err overrides the policy's choice of standard output, and its lineEnd replaces the
  // blank line seen elsewhere.
  EXPECT_EQ(bench.streams.Err(), "cdb refused\n");
  EXPECT_EQ(bench.streams.Out(), "");
}

TEST(ScsiCommand, FatalPoliciesEndTheRunWithTheirStatus) {
  for (auto [policy, status] :
       {std::pair{OnFailure::ExitWith1, 1}, std::pair{OnFailure::ExitWith2, 2}}) {
    CommandSpec spec = kLocate;
    spec.onFailure = policy;
    DriveConfig config;
    config.fails = {{CommandKind::Locate, 1, FailStep::Cdb}};
    DriveBench bench(config);
    try {
      RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec));
      ADD_FAILURE() << "no fatal exit";
    } catch (const FatalExit& fatal) {
      EXPECT_EQ(fatal.status, status);
    }
    // The message is printed before the throw, on standard error, since neither policy is
    // BannerAndGoOn.
    EXPECT_EQ(bench.streams.Err(), "cdb refused\n\n");
    EXPECT_TRUE(bench.task().Executed(op::kLocate10).empty());
  }
}

TEST(ScsiCommand, CheckConditionIsRecordedOnlyWhenAsked) {
  CommandSpec spec = kLocate;
  spec.recordsSense = false;
  DriveConfig config;
  config.checks = {{CommandKind::Locate, 1, 0x03, 0x11, 0x00}};
  DriveBench bench(config);
  ScsiResult result = RunScsiCommand(bench.run, bench.task(), ScsiCommand(spec));
  EXPECT_EQ(result.taskStatus, kCheckCondition);
  EXPECT_EQ(result.sense[2], 0x03);
  // With recordsSense off, RecordSense is skipped, so key 3 does not become the exit code though
  // the sense still comes back.
  EXPECT_EQ(bench.run.exitCode, 0);
}

}  // namespace
}  // namespace reelpipe
