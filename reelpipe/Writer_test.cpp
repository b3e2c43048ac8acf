/*
 * Runs the writer against an emulated drive through DriveBench, which feeds input to a copy and
 * records every command sent: its CDB, data length, direction, timeout, written bytes and the
 * order of its setup steps. Copy returns -1 when the copy runs to its end and the FatalExit status
 * otherwise. DriveConfig sets the drive's block length, density and write protection, and injects
 * check conditions or failed steps on a chosen command of a kind. The tests check the command
 * sequence, the bytes reaching the tape, the exit values and the exact text on out and err.
 */
#include "Writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "FatalExit.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

using emu::CommandKind;
using emu::DriveConfig;
using emu::FailStep;
using testing::DriveBench;

// i / 251 shifts the 7-step pattern once every 251 bytes, so it does not repeat every 256 bytes
// and a block written twice or out of place does not match by chance.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::vector<uint8_t> Cdb(std::initializer_list<int> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Joins the payloads of every executed WRITE(6), opcode 0x0A, in the order they ran.
std::string WrittenData(DriveBench& bench) {
  std::string data;
  for (const auto& c : bench.task().Executed(0x0A)) data.append(c.written.begin(), c.written.end());
  return data;
}

// At the default request size of 10240 bytes (0x002800 in the CDB), 25000 bytes make two full
// writes and one of 4520 (0x0011A8); a short last request gets no filemark.
TEST(Writer, ShortLastRequestInVariableBlockMode) {
  DriveBench bench;
  std::string input = Pattern(25000);
  EXPECT_EQ(bench.Copy(input), -1);

  // Each write is preceded by its own MODE SENSE and REQUEST SENSE.
  EXPECT_EQ(bench.task().ExecutedOpcodes(),
            Cdb({0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A}));
  auto writes = bench.task().Executed(0x0A);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].cdb, Cdb({0x0A, 0x00, 0x00, 0x28, 0x00, 0x00}));
  EXPECT_EQ(writes[2].cdb, Cdb({0x0A, 0x00, 0x00, 0x11, 0xA8, 0x00}));
  EXPECT_EQ(writes[2].length, 4520u);
  EXPECT_EQ(writes[0].direction, Direction::ToDevice);
  EXPECT_EQ(writes[0].timeoutMs, 900000u);
  EXPECT_EQ(WrittenData(bench), input);
  EXPECT_EQ(bench.run.bytesWritten, 25000u);

  auto modeSense = bench.task().Executed(0x1A)[0];
  EXPECT_EQ(modeSense.cdb, Cdb({0x1A, 0x00, 0x0F, 0x00, 0x10, 0x00}));
  EXPECT_EQ(modeSense.length, 255u);
  EXPECT_EQ(modeSense.direction, Direction::FromDevice);
  EXPECT_EQ(modeSense.timeoutMs, 300000u);
  auto requestSense = bench.task().Executed(0x03)[1];
  EXPECT_EQ(requestSense.cdb, Cdb({0x03, 0x00, 0x00, 0x00, 0x20, 0x00}));
  EXPECT_EQ(requestSense.length, 32u);
  EXPECT_EQ(requestSense.timeoutMs, 60000u);
  // Only the first REQUEST SENSE finds the tape at its beginning.
  EXPECT_EQ(bench.streams.Out(), "At BOT\n");
  EXPECT_EQ(bench.streams.Err(), "");
}

// 3 × 4096 bytes end on a request boundary, so the read that finds no more input writes a filemark
// (0x10). Empty input sends that filemark alone: no Do_Write runs, so there is no MODE SENSE
// either.
TEST(Writer, DataEndingOnABufferBoundaryOrEmptyGetsAFilemarkHere) {
  DriveBench bench;
  bench.run.blockSize = 4096;
  std::string input = Pattern(3 * 4096);
  EXPECT_EQ(bench.Copy(input), -1);
  EXPECT_EQ(bench.task().ExecutedOpcodes(),
            Cdb({0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x1A, 0x03, 0x0A, 0x10}));
  EXPECT_EQ(WrittenData(bench), input);

  DriveBench empty;
  EXPECT_EQ(empty.Copy(""), -1);
  ASSERT_EQ(empty.task().sent.size(), 1u);
  EXPECT_EQ(empty.task().sent[0].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
}

TEST(Writer, InputArrivingInSmallPiecesStillFillsWholeRequests) {
  // Also when standard input was handed over in non-blocking mode and runs dry between pieces.
  for (bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    DriveBench bench;
    bench.run.blockSize = 1024;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Only the read end is made non-blocking.
    if (nonBlocking) fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    std::string input = Pattern(3000);
    std::thread feeder([&] {
      for (size_t at = 0; at < input.size(); at += 100) {
        // Thirty pieces of 100 bytes; the 3000 bytes then split into requests of 1024, 1024 and
        // 952.
        ASSERT_EQ(write(pipeFds[1], input.data() + at, 100), 100);
        std::this_thread::yield();
      }
      // Closing the write end is what lets the copy see the end of input.
      close(pipeFds[1]);
    });
    EXPECT_EQ(bench.CopyFrom(pipeFds[0]), -1);
    feeder.join();
    close(pipeFds[0]);
    auto writes = bench.task().Executed(0x0A);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].length, 1024u);
    EXPECT_EQ(writes[1].length, 1024u);
    EXPECT_EQ(writes[2].length, 952u);
    EXPECT_EQ(WrittenData(bench), input);
  }
}

// With drive block length 512, the first request carries 131072 / 512 = 256 blocks (0x000100),
// with byte 1 set to 0x01 for fixed-block mode.
TEST(Writer, FixedBlockModeCountsBlocksAndPadsTheLastRequest) {
  DriveConfig config;
  config.blockLength = 512;
  DriveBench bench(config);
  bench.run.blockSize = 131072;
  std::string input = Pattern(131072 + 4520);
  bench.Copy(input);
  auto writes = bench.task().Executed(0x0A);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].cdb, Cdb({0x0A, 0x01, 0x00, 0x01, 0x00, 0x00}));
  // 4520 bytes are 8 whole blocks and 424 bytes: the ninth block is padded with zeros.
  EXPECT_EQ(writes[1].cdb, Cdb({0x0A, 0x01, 0x00, 0x00, 0x09, 0x00}));
  // 9 blocks × 512 = 4608 bytes, the 88 beyond the input being zeros.
  EXPECT_EQ(writes[1].length, 4608u);
  EXPECT_EQ(WrittenData(bench), input + std::string(88, '\0'));
  EXPECT_EQ(bench.run.bytesWritten, 131072u + 4608u);
  EXPECT_EQ(bench.drive().ObjectCount(), 265u);  // 256 + 9 blocks
}

// 1000 % 512 = 488, so Do_Write throws status 2 after its MODE SENSE and before the first WRITE.
TEST(Writer, BlockSizeThatIsNotWholeDriveBlocksIsRefusedBeforeAnyWrite) {
  DriveConfig config;
  config.blockLength = 512;
  DriveBench bench(config);
  bench.run.blockSize = 1000;
  EXPECT_EQ(bench.Copy(Pattern(5000)), 2);
  EXPECT_TRUE(bench.task().Executed(0x0A).empty());
  EXPECT_EQ(bench.streams.Err(),
            "Block size 1000 is not a multiple of the drive's block length 512.\n");
}

// 0, -5 and one past the 24-bit maximum are refused, while 1 and 16777215 pass; a buffer of that
// largest size still carries a 3-byte input as one 3-byte write.
TEST(Writer, BlockSizesOutsideWhatWriteCanCarryAreRefused) {
  DriveBench bench;
  for (int32_t size : {0, -5, 16777216}) EXPECT_FALSE(CheckBlockSize(bench.run, size)) << size;
  EXPECT_TRUE(CheckBlockSize(bench.run, 1));
  EXPECT_TRUE(CheckBlockSize(bench.run, 16777215));
  EXPECT_NE(bench.streams.Err().find("Block size 16777216 is out of range: it must be 1 to "
                                     "16777215 bytes.\n"),
            std::string::npos);
  bench.run.blockSize = 16777215;
  EXPECT_EQ(bench.Copy("abc"), -1);
  ASSERT_EQ(bench.task().Executed(0x0A).size(), 1u);
  EXPECT_EQ(bench.task().Executed(0x0A)[0].length, 3u);
}

// A null buffer from run.allocate ends the run with status 1 before any command, with the message
// on out rather than err.
TEST(Writer, FailedBufferAllocationEndsBeforeAnythingIsSent) {
  DriveBench bench;
  bench.run.allocate = [](size_t) { return std::unique_ptr<uint8_t[]>(); };
  EXPECT_EQ(bench.Copy("data"), 1);
  EXPECT_TRUE(bench.task().sent.empty());
  EXPECT_EQ(bench.streams.Out(), "buffer malloc failed\n");
}

// A failed read ends with status 1 and nothing is sent, not even the filemark that empty input
// would get.
TEST(Writer, ReadErrorIsNeverWrittenAsData) {
  DriveBench bench;
  int fd = open("/", O_RDONLY | O_DIRECTORY);  // read() on a directory fails with EISDIR
  ASSERT_GE(fd, 0);
  EXPECT_EQ(bench.CopyFrom(fd), 1);
  close(fd);
  EXPECT_TRUE(bench.task().sent.empty());
  EXPECT_EQ(bench.streams.Err(), "Error reading standard input: Is a directory\n");
}

// 15000 bytes at the default request size make two writes, so the MODE SENSE lines appear twice
// and the progress line is rewritten in place with \r.
TEST(Writer, VerboseLinesAndProgress) {
  DriveConfig config;
  config.density = 0x5B;
  DriveBench bench(config);
  bench.run.verbose = true;
  bench.Copy(Pattern(15000));
  EXPECT_EQ(bench.streams.Out(),
            "Density Code: 0x5b - Unrecognized tape density\nBlockSize: 0\nAt BOT\n"
            "Density Code: 0x5b - Unrecognized tape density\nBlockSize: 0\n");
  EXPECT_EQ(bench.streams.Err(),
            "\r  Transferred 10240 bytes to the tape\r  Transferred 15000 bytes to the tape");

  // Without verbose no density is printed, whatever its value; only the REQUEST SENSE note reaches
  // out.
  DriveConfig known;
  known.density = 0x58;
  DriveBench quiet(known);
  quiet.run.blockSize = 10;
  quiet.Copy("x");
  EXPECT_EQ(quiet.streams.Out(), "At BOT\n");
  EXPECT_EQ(quiet.streams.Err(), "");
}

TEST(Writer, WriteProtectedMediumIsReportedAfterTheRequestSense) {
  // Every request is still sent to a write-protected cartridge; the drive refuses each.
  DriveConfig config;
  config.writeProtect = true;
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    DriveBench bench(config);
    bench.run.verbose = verbose;
    bench.run.blockSize = 10;
    bench.Copy(Pattern(20));
    EXPECT_EQ(bench.task().Executed(0x0A).size(), 2u);
    // The copy does not stop at a refusal; both writes go out and exitCode is 7 afterwards.
    EXPECT_EQ(bench.run.exitCode, 7);
    const std::string notes = "At BOT\nWrite Protected.\n";
    // The sense notes print in both modes; the refusal text and "Media Write Protected" appear
    // only with verbose.
    if (!verbose) {
      EXPECT_EQ(bench.streams.Out(), notes + notes);
    } else {
      const std::string refused = "Data Protect, Write protected\n";
      const std::string block = "Density Code: 0x0 - default\nBlockSize: 0\n" + notes +
                                "Media Write Protected\n" + refused;
      // The input ends on a request boundary: the filemark after it is refused as well.
      EXPECT_EQ(bench.streams.Out(), block + block + refused + "done.\n");
    }
  }
}

TEST(Writer, CheckConditionsOnWritesSetTheExitValueAndTheCopyGoesOn) {
  // End of medium (key 0 with EOM) after a volume overflow must not read as success.
  DriveConfig config;
  // Each entry gives a command kind and which command of that kind (1 = first), then the values of
  // its check condition.
  config.checks = {{CommandKind::Write, 1, 0x0D, 0x00, 0x02},
                   {CommandKind::Write, 2, 0x00, 0x00, 0x02}};
  DriveBench bench(config);
  bench.run.blockSize = 10;
  bench.Copy(Pattern(40));
  // All four 10-byte writes go out although two were checked.
  EXPECT_EQ(bench.task().Executed(0x0A).size(), 4u);
  EXPECT_EQ(bench.run.exitCode, 13);

  DriveConfig medium;
  medium.checks = {{CommandKind::Write, 1, 0x03, 0x00, 0x01}};
  DriveBench more(medium);
  more.run.verbose = true;
  more.run.blockSize = 10;
  more.Copy("abc");
  EXPECT_EQ(more.run.exitCode, 99);
  EXPECT_NE(more.streams.Out().find("Medium Error, Filemark detected\n"), std::string::npos);
}

// Check conditions on MODE SENSE and REQUEST SENSE leave exitCode 0, and the write still goes out.
TEST(Writer, SenseCommandsNeverRecordTheirCheckCondition) {
  DriveConfig config;
  config.checks = {{CommandKind::ModeSense, 1, 0x06, 0x29, 0x00},
                   {CommandKind::RequestSense, 1, 0x02, 0x04, 0x01}};
  DriveBench bench(config);
  bench.run.blockSize = 10;
  bench.Copy("abc");
  EXPECT_EQ(bench.run.exitCode, 0);
  EXPECT_EQ(bench.task().Executed(0x0A).size(), 1u);
}

// One injected failure: the command kind and step to fail, the expected exit status and the exact
// text on err.
struct StepCase {
  CommandKind kind;
  FailStep step;
  int status;
  const char* message;
};

TEST(Writer, FailedStepsOfSenseAndWriteEndTheRun) {
  const StepCase cases[] = {
      {CommandKind::ModeSense, FailStep::Cdb, 1,
       "Mode Sense: *********** ERROR Setting CDB ***********\n\n"},
      {CommandKind::ModeSense, FailStep::Range, 1,
       "Mode Sense: *********** ERROR Setting SG Entries ***********\n\n"},
      {CommandKind::ModeSense, FailStep::Timeout, 1,
       "Mode Sense: *********** ERROR Setting Timeout ***********\n\n"},
      {CommandKind::ModeSense, FailStep::Execute, 1,
       "Mode Sense: *********** ERROR Executing Task ***********\n\n"},
      {CommandKind::RequestSense, FailStep::Cdb, 1, "Could not set SCSI CDB for command.\n\n"},
      {CommandKind::RequestSense, FailStep::Range, 1,
       "Scatter-Gather segment assignment failed.\n\n"},
      {CommandKind::RequestSense, FailStep::Timeout, 1,
       "Request Sense: Unable to set command timeout.\n\n"},
      {CommandKind::RequestSense, FailStep::Execute, 1,
       "Request Sense: SCSI Request Sense call falied.\n\n"},
      {CommandKind::Write, FailStep::Cdb, 2, "Unable to configure SCSI CDB\n\n"},
      {CommandKind::Write, FailStep::Timeout, 2, "Unable to set SCSI timeout for command\n\n"},
      {CommandKind::Write, FailStep::Range, 2, "Unable to configure SG Entries for SCSI task\n\n"},
      {CommandKind::Write, FailStep::Execute, 2, "Unable to execute SCSI write command - ca\n\n"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.message);
    DriveConfig config;
    // The second command of the kind fails. With 30 bytes in requests of 10, the first MODE SENSE,
    // REQUEST SENSE and WRITE succeed, so exactly one write reaches the drive. Sense failures end
    // with status 1, write failures with 2.
    config.fails = {{c.kind, 2, c.step}};
    DriveBench bench(config);
    bench.run.blockSize = 10;
    EXPECT_EQ(bench.Copy(Pattern(30)), c.status);
    EXPECT_EQ(bench.streams.Err(), c.message);
    EXPECT_EQ(bench.task().Executed(0x0A).size(), 1u);  // the first request went out, no later one
  }
}

TEST(Writer, StepsRunInTheirOrder) {
  DriveBench bench;
  bench.run.blockSize = 10;
  bench.Copy("abc");
  // WRITE sets its timeout before its range, unlike the two sense commands.
  std::vector<std::string> expected = {"cdb", "range",   "timeout", "execute",   // MODE SENSE
                                       "cdb", "range",   "timeout", "execute",   // REQUEST SENSE
                                       "cdb", "timeout", "range",   "execute"};  // WRITE
  EXPECT_EQ(bench.task().stepOrder, expected);
}

TEST(Writer, WriteFilemarkCountsAndFailures) {
  DriveBench bench;
  // 0 and -3 each send one filemark, and 300 is 0x00012C; the drive then holds 1 + 1 + 300 = 302
  // objects.
  WriteFilemark(bench.run, bench.task(), 0);
  WriteFilemark(bench.run, bench.task(), -3);
  WriteFilemark(bench.run, bench.task(), 300);
  auto marks = bench.task().Executed(0x10);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(marks[1].cdb, Cdb({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(marks[2].cdb, Cdb({0x10, 0x00, 0x00, 0x01, 0x2C, 0x00}));
  EXPECT_EQ(marks[0].timeoutMs, 300000u);
  EXPECT_EQ(marks[0].direction, Direction::None);
  EXPECT_EQ(marks[0].length, 0u);
  EXPECT_EQ(bench.drive().ObjectCount(), 302u);

  try {
    // A count past 24 bits throws status 2 before anything is sent, so sent stays at 3.
    WriteFilemark(bench.run, bench.task(), 16777216);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 2);
  }
  EXPECT_EQ(bench.task().sent.size(), 3u);
  EXPECT_EQ(bench.streams.Err(),
            "Filemark count 16777216 is out of range: it must be at most 16777215.\n");
}

TEST(Writer, FailedFilemarkStepsPrintBannersAndGoOn) {
  DriveConfig config;
  // The first filemark goes through, so a refused block would leave one in place to run again.
  config.fails = {{CommandKind::Filemark, 2, FailStep::Cdb},
                  {CommandKind::Filemark, 3, FailStep::Timeout},
                  {CommandKind::Filemark, 4, FailStep::Range},  // its result is not looked at
                  {CommandKind::Filemark, 5, FailStep::Execute}};
  config.checks = {{CommandKind::Filemark, 6, 0x0D, 0x00, 0x02}};
  DriveBench bench(config);
  bench.run.verbose = true;
  // Failed steps print a banner on out and WriteFilemark still returns, so "done." follows each.
  for (int i = 0; i < 6; ++i) WriteFilemark(bench.run, bench.task(), 1);
  // All but the one whose block was refused and the one whose execution failed.
  EXPECT_EQ(bench.task().Executed(0x10).size(), 4u);
  EXPECT_EQ(bench.streams.Out(),
            "done.\n"
            "*********** ERROR Setting CDB ***********\n\ndone.\n"
            "*********** ERROR Setting Timeout ***********\n\ndone.\n"
            "done.\n"
            "*********** ERROR Executing Task ***********\n\ndone.\n"
            "Volume Overflow, End of partition/medium detected\ndone.\n");
  // The end-of-medium check on the sixth filemark leaves exitCode 13.
  EXPECT_EQ(bench.run.exitCode, 13);

  // mttype 0 adds the "Writing" prefix before "done.".
  bench.run.mttype = 0;
  WriteFilemark(bench.run, bench.task(), 2);
  EXPECT_NE(bench.streams.Out().find("Writing 2 filemark(s) ... done.\n"), std::string::npos);
}

}  // namespace
}  // namespace reelpipe
