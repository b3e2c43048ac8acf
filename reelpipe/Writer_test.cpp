#include "Writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <string>
#include <thread>

#include "FakeTask.h"
#include "FatalExit.h"
#include "RunState.h"

namespace reelpipe {
namespace {

using testing::CapturedStreams;
using testing::FakeStep;
using testing::FakeTask;
using testing::InputFd;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::vector<uint8_t> Cdb(std::initializer_list<int> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Fresh run state around each test; declared before the captured streams so that they see it.
struct FreshRunState {
  FreshRunState() { ResetRunState(); }
  ~FreshRunState() { ResetRunState(); }
};

class WriterTest : public ::testing::Test {
 protected:

  // Runs the copy loop over the bytes; returns its result or the status it ended with.
  int Copy(const std::string& input, int32_t blockSize) {
    int fd = InputFd(input);
    int result;
    try {
      result = IO_Write(task, blockSize, fd);
    } catch (const FatalExit& fatal) {
      result = -1000 - fatal.status;
    }
    close(fd);
    return result;
  }

  std::string WrittenData() {
    std::string data;
    for (const auto& c : task.Sent(0x0A)) data.append(c.written.begin(), c.written.end());
    return data;
  }

  std::vector<uint8_t> Opcodes() {
    std::vector<uint8_t> ops;
    for (const auto& c : task.sent) ops.push_back(c.cdb[0]);
    return ops;
  }

  FreshRunState fresh;
  FakeTask task;
  CapturedStreams streams;
};

TEST_F(WriterTest, ShortLastRequestInVariableBlockMode) {
  std::string input = Pattern(25000);
  EXPECT_EQ(Copy(input, 10240), 4520);

  EXPECT_EQ(Opcodes(), Cdb({0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A}));
  auto writes = task.Sent(0x0A);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].cdb, Cdb({0x0A, 0x00, 0x00, 0x28, 0x00, 0x00}));
  EXPECT_EQ(writes[2].cdb, Cdb({0x0A, 0x00, 0x00, 0x11, 0xA8, 0x00}));
  EXPECT_EQ(writes[2].length, 4520u);
  EXPECT_EQ(writes[0].direction, Direction::ToDevice);
  EXPECT_EQ(writes[0].timeoutMs, 900000u);
  EXPECT_EQ(WrittenData(), input);
  EXPECT_EQ(bytesWritten, 25000u);

  auto modeSense = task.Sent(0x1A)[0];
  EXPECT_EQ(modeSense.cdb, Cdb({0x1A, 0x00, 0x0F, 0x00, 0x10, 0x00}));
  EXPECT_EQ(modeSense.length, 255u);
  EXPECT_EQ(modeSense.direction, Direction::FromDevice);
  EXPECT_EQ(modeSense.timeoutMs, 300000u);
  auto requestSense = task.Sent(0x03)[0];
  EXPECT_EQ(requestSense.cdb, Cdb({0x03, 0x00, 0x00, 0x00, 0x20, 0x00}));
  EXPECT_EQ(requestSense.length, 32u);
  EXPECT_EQ(requestSense.timeoutMs, 60000u);
  EXPECT_EQ(streams.Out(), "");
  EXPECT_EQ(streams.Err(), "");
}

TEST_F(WriterTest, DataEndingOnABufferBoundaryOrEmptyGetsAFilemarkHere) {
  std::string input = Pattern(3 * 4096);
  EXPECT_EQ(Copy(input, 4096), 0);
  EXPECT_EQ(Opcodes(), Cdb({0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x10}));
  EXPECT_EQ(WrittenData(), input);

  FakeTask empty;
  int fd = InputFd("");
  EXPECT_EQ(IO_Write(empty, 10240, fd), 0);
  close(fd);
  ASSERT_EQ(empty.sent.size(), 1u);
  EXPECT_EQ(empty.sent[0].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
}

TEST_F(WriterTest, InputArrivingInSmallPiecesStillFillsWholeRequests) {
  // Also when standard input was handed over in non-blocking mode and runs dry between pieces.
  for (bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    FakeTask piecewise;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    if (nonBlocking) fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    std::string input = Pattern(3000);
    std::thread feeder([&] {
      for (size_t at = 0; at < input.size(); at += 100) {
        ASSERT_EQ(write(pipeFds[1], input.data() + at, 100), 100);
        std::this_thread::yield();
      }
      close(pipeFds[1]);
    });
    int32_t last = IO_Write(piecewise, 1024, pipeFds[0]);
    feeder.join();
    close(pipeFds[0]);
    auto writes = piecewise.Sent(0x0A);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].length, 1024u);
    EXPECT_EQ(writes[1].length, 1024u);
    EXPECT_EQ(writes[2].length, 952u);
    EXPECT_EQ(last, 952);
    std::string data;
    for (const auto& c : writes) data.append(c.written.begin(), c.written.end());
    EXPECT_EQ(data, input);
  }
}

TEST_F(WriterTest, FixedBlockModeCountsBlocksAndPadsTheLastRequest) {
  task.blockLength = 512;
  std::string input = Pattern(131072 + 4520);
  Copy(input, 131072);
  auto writes = task.Sent(0x0A);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].cdb, Cdb({0x0A, 0x01, 0x00, 0x01, 0x00, 0x00}));
  // 4520 bytes are 8 whole blocks and 424 bytes: the ninth block is padded with zeros.
  EXPECT_EQ(writes[1].cdb, Cdb({0x0A, 0x01, 0x00, 0x00, 0x09, 0x00}));
  EXPECT_EQ(writes[1].length, 4608u);
  EXPECT_EQ(WrittenData(), input + std::string(88, '\0'));
  EXPECT_EQ(bytesWritten, 131072u + 4608u);
}

TEST_F(WriterTest, BlockSizeThatIsNotWholeDriveBlocksIsRefusedBeforeAnyWrite) {
  task.blockLength = 512;
  EXPECT_EQ(Copy(Pattern(5000), 1000), -1002);
  EXPECT_TRUE(task.Sent(0x0A).empty());
  EXPECT_EQ(streams.Err(), "Block size 1000 is not a multiple of the drive's block length 512.\n");
}

TEST_F(WriterTest, BlockSizesOutsideWhatWriteCanCarryAreRefused) {
  for (int32_t size : {0, -5, 16777216}) {
    EXPECT_EQ(Copy("abc", size), -1002) << size;
  }
  EXPECT_TRUE(task.sent.empty());
  EXPECT_NE(streams.Err().find("Block size 16777216 is out of range: it must be 1 to 16777215 "
                               "bytes.\n"),
            std::string::npos);
  EXPECT_EQ(Copy("abc", 16777215), 3);
}

TEST_F(WriterTest, FailedBufferAllocationEndsBeforeAnythingIsSent) {
  int fd = InputFd("data");
  try {
    IO_Write(task, 10240, fd, [](size_t) { return std::unique_ptr<uint8_t[]>(); });
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  close(fd);
  EXPECT_TRUE(task.sent.empty());
  EXPECT_EQ(streams.Out(), "buffer malloc failed\n");
}

TEST_F(WriterTest, ReadErrorIsNeverWrittenAsData) {
  int fd = open("/", O_RDONLY | O_DIRECTORY);   // read() on a directory fails with EISDIR
  ASSERT_GE(fd, 0);
  try {
    IO_Write(task, 10240, fd);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  close(fd);
  EXPECT_TRUE(task.sent.empty());
  EXPECT_EQ(streams.Err(), "Error reading standard input: Is a directory\n");
}

TEST_F(WriterTest, VerboseLinesAndProgress) {
  verbose = true;
  task.density = 0x5B;
  task.writeProtectedMode = true;
  Copy(Pattern(15000), 10240);
  std::string out = streams.Out();
  std::string block =
      "Density Code: 0x5b - Unrecognized tape density\nBlockSize: 0\nMedia Write Protected\n";
  EXPECT_EQ(out, block + block);
  EXPECT_EQ(streams.Err(),
            "\r  Transferred 10240 bytes to the tape\r  Transferred 15000 bytes to the tape");

  ResetRunState();
  CapturedStreams quiet;
  FakeTask drive;
  drive.density = 0x58;
  drive.writeProtectedMode = true;
  int fd = InputFd("x");
  IO_Write(drive, 10, fd);
  close(fd);
  EXPECT_EQ(quiet.Out(), "");
  EXPECT_EQ(quiet.Err(), "");
}

TEST_F(WriterTest, RequestSenseNotesWithOrWithoutVerbose) {
  task.atBot = true;
  task.writeProtectedSense = true;
  Copy(Pattern(20), 10);
  // Every request is still sent to a write-protected cartridge.
  EXPECT_EQ(task.Sent(0x0A).size(), 2u);
  EXPECT_EQ(streams.Out(), "At BOT\nWrite Protected.\nAt BOT\nWrite Protected.\n");
}

TEST_F(WriterTest, CheckConditionsOnWritesSetTheExitValueAndTheCopyGoesOn) {
  // End of medium (key 0 with EOM) after a volume overflow must not read as success.
  task.checks[{0x0A, 1}] = {0x0D, 0x00, 0x02};
  task.checks[{0x0A, 2}] = {0x00, 0x00, 0x02};
  Copy(Pattern(40), 10);
  EXPECT_EQ(task.Sent(0x0A).size(), 4u);
  EXPECT_EQ(exitCode, 13);

  ResetRunState();
  CapturedStreams more;
  FakeTask drive;
  verbose = true;
  drive.checks[{0x0A, 1}] = {0x03, 0x00, 0x01};
  int fd = InputFd("abc");
  IO_Write(drive, 10, fd);
  close(fd);
  EXPECT_EQ(exitCode, 99);
  EXPECT_NE(more.Out().find("Medium Error, Filemark detected\n"), std::string::npos);
}

TEST_F(WriterTest, SenseCommandsNeverRecordTheirCheckCondition) {
  task.checks[{0x1A, 1}] = {0x06, 0x29, 0x00};
  task.checks[{0x03, 1}] = {0x02, 0x04, 0x01};
  Copy("abc", 10);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(task.Sent(0x0A).size(), 1u);
}

struct StepCase {
  uint8_t opcode;
  FakeStep step;
  int result;
  int status;
  const char* message;
};

TEST_F(WriterTest, FailedStepsOfSenseAndWriteEndTheRun) {
  const StepCase cases[] = {
      {0x1A, FakeStep::Cdb, 1, 1, "Mode Sense: *********** ERROR Setting CDB ***********\n\n"},
      {0x1A, FakeStep::Range, 1, 1, "Mode Sense: *********** ERROR Setting SG Entries ***********\n\n"},
      {0x1A, FakeStep::Timeout, 1, 1, "Mode Sense: *********** ERROR Setting Timeout ***********\n\n"},
      {0x1A, FakeStep::Execute, 1, 1, "Mode Sense: *********** ERROR Executing Task ***********\n\n"},
      {0x03, FakeStep::Cdb, 1, 1, "Could not set SCSI CDB for command.\n\n"},
      {0x03, FakeStep::Range, 1, 1, "Scatter-Gather segment assignment failed.\n\n"},
      {0x03, FakeStep::Timeout, 1, 1, "Request Sense: Unable to set command timeout.\n\n"},
      {0x03, FakeStep::Execute, 1, 1, "Request Sense: SCSI Request Sense call falied.\n\n"},
      {0x0A, FakeStep::Cdb, 1, 2, "Unable to configure SCSI CDB\n\n"},
      {0x0A, FakeStep::Timeout, 1, 2, "Unable to set SCSI timeout for command\n\n"},
      {0x0A, FakeStep::Range, 1, 2, "Unable to configure SG Entries for SCSI task\n\n"},
      {0x0A, FakeStep::Execute, static_cast<int>(0xe00002ca), 2,
       "Unable to execute SCSI write command - ca\n\n"},
  };
  for (const StepCase& c : cases) {
    ResetRunState();
    CapturedStreams captured;
    FakeTask drive;
    drive.failures[{c.opcode, 2}] = {c.step, c.result};
    int fd = InputFd(Pattern(30));
    int status = 0;
    try {
      IO_Write(drive, 10, fd);
    } catch (const FatalExit& fatal) {
      status = fatal.status;
    }
    close(fd);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(captured.Err(), c.message);
    EXPECT_EQ(drive.Sent(0x0A).size(), 1u);   // the first request went out, no later one
  }
}

TEST_F(WriterTest, WriteStepsRunInTheirOrder) {
  Copy("abc", 10);
  std::vector<std::string> expected = {"cdb", "range", "timeout", "execute",    // MODE SENSE
                                       "cdb", "range", "timeout", "execute",    // REQUEST SENSE
                                       "cdb", "timeout", "range", "execute"};   // WRITE
  EXPECT_EQ(task.stepOrder, expected);
}

TEST_F(WriterTest, WriteFilemarkCountsAndFailures) {
  WriteFilemark(task, 0);
  WriteFilemark(task, -3);
  WriteFilemark(task, 300);
  auto marks = task.Sent(0x10);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(marks[1].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(marks[2].cdb, Cdb({0x10, 0x00, 0x00, 0x01, 0x2C, 0x00}));
  EXPECT_EQ(marks[0].timeoutMs, 300000u);
  EXPECT_EQ(marks[0].direction, Direction::None);
  EXPECT_EQ(marks[0].length, 0u);

  try {
    WriteFilemark(task, 16777216);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 2);
  }
  EXPECT_EQ(task.Sent(0x10).size(), 3u);
  EXPECT_EQ(streams.Err(), "Filemark count 16777216 is out of range: it must be at most 16777215.\n");
}

TEST_F(WriterTest, FailedFilemarkStepsPrintBannersAndGoOn) {
  verbose = true;
  task.failures[{0x10, 1}] = {FakeStep::Cdb, 1};
  task.failures[{0x10, 2}] = {FakeStep::Timeout, 1};
  task.failures[{0x10, 3}] = {FakeStep::Range, 1};   // its result is not looked at
  task.failures[{0x10, 4}] = {FakeStep::Execute, 1};
  task.checks[{0x10, 5}] = {0x0D, 0x00, 0x02};
  for (int i = 0; i < 5; ++i) WriteFilemark(task, 1);
  EXPECT_EQ(task.Sent(0x10).size(), 4u);   // all but the one whose execution failed
  EXPECT_EQ(streams.Out(),
            "*********** ERROR Setting CDB ***********\n\ndone.\n"
            "*********** ERROR Setting Timeout ***********\n\ndone.\n"
            "done.\n"
            "*********** ERROR Executing Task ***********\n\ndone.\n"
            "Volume Overflow, End of partition/medium detected\ndone.\n");
  EXPECT_EQ(exitCode, 13);

  mttype = 0;
  WriteFilemark(task, 2);
  EXPECT_NE(streams.Out().find("Writing 2 filemark(s) ... done.\n"), std::string::npos);
}

}  // namespace
}  // namespace reelpipe
