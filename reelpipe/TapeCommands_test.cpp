/*
 * Tests the tape commands in two ways. DriveBench runs them directly on an emulated drive and
 * holds a RunState, a task, a clock and captured streams. CliTest runs the program's command words
 * as separate runs and records the command blocks sent, through Trace and Traced. The cases cover
 * TEST UNIT READY's retry limit, Header_Read's output, filemark and write failures, failed
 * allocations, Tell's unsigned block number, the serial length, SetBlock's parameter list and each
 * command's timeout. They then cover sequences across runs on one cartridge image, progress texts,
 * fixed-block READs, and the exit statuses of load, unload, retension and failed steps.
 */
#include "TapeCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FatalExit.h"
#include "OperationCodes.h"
#include "TapeAlert.h"
#include "Writer.h"
#include "testing/CliTest.h"

namespace reelpipe {
namespace {

using emu::CheckFault;
using emu::CommandKind;
using emu::DriveConfig;
using testing::DriveBench;
using Result = testing::ProcessResult;
using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Writes one record of these bytes, then a filemark, and rewinds.
void WriteRecordAndFilemark(DriveBench& bench, const std::string& bytes) {
  // Gives the drive an in-memory record store so the bench can write a record.
  bench.drive().SetStoreFactory([](size_t) { return std::make_unique<emu::MemoryRecordStore>(); });
  bench.run.blockSize = static_cast<int32_t>(bytes.size()) + 1;  // a short request, one filemark
  ASSERT_EQ(bench.Copy(bytes), -1);
  WriteFilemark(bench.run, bench.task(), 1);
  Rewind(bench.run, bench.task());
}

// The exit code keeps the sense key of the last CHECK CONDITION even after a later GOOD, as the
// "once" and "twice" cases show.
TEST(TestUnitReady, RetriesWhileTheDriveSettlesAndNoMoreThanSixtyTimes) {
  struct Case {
    const char* name;
    uint8_t key;
    uint64_t answers;  // commands that end in that CHECK CONDITION
    size_t commands;
    uint64_t seconds;
    int exitCode;
  };
  const Case cases[] = {
      {"unit attention once", 6, 1, 2, 1, 6},
      {"recovered error twice", 1, 2, 3, 2, 1},
      {"unit attention forever", 6, 500, 61, 60, 6},
      {"not ready: no retry", 2, 500, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveConfig config;
    for (uint64_t n = 1; n <= c.answers; ++n)
      config.checks.push_back({CommandKind::TestUnitReady, n, c.key, 0x29, 0x00});
    DriveBench bench(config);
    EXPECT_EQ(TestUnitReady(bench.run, bench.task()), c.exitCode);
    EXPECT_EQ(bench.task().Executed(op::kTestUnitReady).size(), c.commands);
    // The bench clock counts the one-second sleeps between tries.
    EXPECT_EQ(bench.clock().elapsedSeconds(), c.seconds);
    EXPECT_EQ(bench.run.exitCode, c.exitCode);
  }
}

// The first call copies the 3000-byte record after the verbose MODE SENSE text and the BOT note.
// The second meets the filemark and records exit code 99: only the MODE SENSE text reaches
// standard output, and the filemark note goes to standard error.
TEST(HeaderRead, CopiesOneRecordThenStopsAtTheFilemark) {
  DriveBench bench;
  const std::string record = testing::RandomBytes(3000);
  WriteRecordAndFilemark(bench, record);
  bench.run.verbose = true;
  const size_t before = bench.streams.Out().size();
  const std::string mode = "Density Code: 0x0 - default\nBlockSize: 0\n";

  // The notes of the MODE SENSE and REQUEST SENSE before it reach the stream first.
  Header_Read(bench.run, bench.task());
  EXPECT_TRUE(bench.streams.Out().substr(before) == mode + "At BOT\n" + record);
  EXPECT_EQ(bench.run.exitCode, 0);

  Header_Read(bench.run, bench.task());
  EXPECT_EQ(bench.run.exitCode, 99);
  EXPECT_EQ(bench.streams.Err(), "Filemark Detected - end of data.\n");
  EXPECT_TRUE(bench.streams.Out().substr(before) == mode + "At BOT\n" + record + mode);
}

// Only the 4096 bytes that fit the header buffer are copied, and the run still ends with exit code
// 0.
TEST(HeaderRead, LongRecordGivesItsFirst4096Bytes) {
  DriveBench bench;
  const std::string record = testing::RandomBytes(5000);
  WriteRecordAndFilemark(bench, record);
  const size_t before = bench.streams.Out().size();
  Header_Read(bench.run, bench.task());
  EXPECT_EQ(bench.run.exitCode, 0);  // ILI with sense key 0
  EXPECT_TRUE(bench.streams.Out().substr(before) == "At BOT\n" + record.substr(0, 4096));
}

TEST(HeaderRead, FailedWriteEndsTheRunWithStatus1) {
  DriveBench bench;
  WriteRecordAndFilemark(bench, "abc");
  // Writes to /dev/full fail with "No space left on device", which makes WriteOutput report an
  // error.
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Both the stdio stream and the raw output descriptor point at /dev/full.
  LinuxStandardStreams fullOutput(-1, fileno(full));
  bench.run.out = full;
  bench.run.streams = &fullOutput;
  try {
    Header_Read(bench.run, bench.task());
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  std::fclose(full);
  EXPECT_EQ(bench.streams.Err(), "Error writing standard output: No space left on device\n");
}

// Output that takes part of a record and then fails, keeping what it was handed.
class FailingOutput : public StandardStreams {
 public:
  StreamResult ReadInput(uint8_t*, size_t) override { return {0, "not read"}; }
  StreamResult WriteOutput(const uint8_t* bytes, size_t size) override {
    handed = bytes;
    handedSize = size;
    return {size / 2, "Broken pipe"};
  }
  const uint8_t* handed = nullptr;
  size_t handedSize = 0;
};

TEST(HeaderRead, HandsTheReadBufferItselfToOutputAndEndsWhenItFails) {
  DriveBench bench;
  WriteRecordAndFilemark(bench, "0123456789");
  // Static so the capture-free lambda can reach it.
  static const uint8_t* allocated = nullptr;
  bench.run.allocate = [](size_t size) {
    std::unique_ptr<uint8_t[]> buffer = AllocateBuffer(size);
    allocated = buffer.get();
    return buffer;
  };
  FailingOutput output;
  bench.run.streams = &output;
  try {
    Header_Read(bench.run, bench.task());
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  // The same pointer shows that the read buffer reaches WriteOutput without a copy; its size is
  // the 10-byte record.
  EXPECT_EQ(output.handed, allocated);
  EXPECT_EQ(output.handedSize, 10u);
  EXPECT_EQ(bench.streams.Err(), "Error writing standard output: Broken pipe\n");
}

// An allocator that always returns null. Each command then sends nothing, records exit code 1 and
// prints the banner: on standard output for header and tell, on standard error for inquiry and
// setblk. RequestTapeAlert instead ends the run with status 1 and its own message.
TEST(DataRanges, FailedAllocationSendsNothingAndLeavesAFailure) {
  struct Case {
    const char* name;
    void (*command)(RunState&, Task&);
    bool onOut;  // the banner's stream
  };
  const Case cases[] = {
      {"header", [](RunState& r, Task& t) { Header_Read(r, t); }, true},
      {"inquiry", [](RunState& r, Task& t) { Inquiry(r, t); }, false},
      {"tell", [](RunState& r, Task& t) { Tell(r, t); }, true},
      {"setblk", [](RunState& r, Task& t) { SetBlock(r, t, 512); }, false},
  };
  const std::string banner = "*********** ERROR Mallocing IOVirtualRange ***********\n\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveBench bench;
    bench.run.allocate = [](size_t) { return std::unique_ptr<uint8_t[]>(); };
    c.command(bench.run, bench.task());
    EXPECT_TRUE(bench.task().sent.empty());
    EXPECT_EQ(bench.run.exitCode, 1);
    EXPECT_EQ(bench.streams.Out(), c.onOut ? banner : "");
    EXPECT_EQ(bench.streams.Err(), c.onOut ? "" : banner);
  }

  DriveBench alert;
  alert.run.allocate = [](size_t) { return std::unique_ptr<uint8_t[]>(); };
  try {
    RequestTapeAlert(alert.run, alert.task());
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  EXPECT_TRUE(alert.task().sent.empty());
  EXPECT_EQ(alert.streams.Err(), "Can't allocate memory for IO buffer manager\n");
}

TEST(Tell, BlockLocationIsUnsignedAndAnEmptyReplyIsAFailure) {
  testing::CapturedStreams streams;
  RunState run;
  run.out = streams.out();
  run.err = streams.err();
  testing::ScriptedTask task;
  task.reply = Bytes(20, 0);
  // Byte 4 set to 0x80 makes the location 80000000h, which must print as 2147483648, not a
  // negative number.
  task.reply[4] = 0x80;
  Tell(run, task);
  EXPECT_EQ(streams.Out(), "At block 2147483648\n");
  EXPECT_EQ(run.exitCode, 0);

  // An empty reply adds no output and records exit code 2.
  task.reply.clear();
  Tell(run, task);
  EXPECT_EQ(streams.Out(), "At block 2147483648\n");
  EXPECT_EQ(run.exitCode, 2);
}

TEST(Inquiry, SerialNumberShowsAtMostNineCharacters) {
  DriveConfig config;
  config.serial = "ABCDEFGHIJ";
  DriveBench bench(config);
  bench.run.command = 5;
  Inquiry(bench.run, bench.task());
  EXPECT_NE(bench.streams.Out().find("\nSerial = ABCDEFGHI\n"), std::string::npos)
      << bench.streams.Out();
  // The vendor field holds the trimmed text.
  EXPECT_STREQ(bench.run.identity.vendorID, "EMULATED");
}

// Each parameter list is 12 bytes: a 4-byte header whose byte 3, 8, is the block descriptor
// length, then an 8-byte descriptor whose last three bytes carry the block length. 65536 gives 01
// 00 00 and 0 gives 00 00 00.
TEST(SetBlock, ParameterListCarriesTheBlockLength) {
  DriveBench bench;
  SetBlock(bench.run, bench.task(), 65536);
  SetBlock(bench.run, bench.task(), 0);
  auto selects = bench.task().Executed(op::kModeSelect6);
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(selects[0].written, Bytes({0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}));
  EXPECT_EQ(selects[1].written, Bytes({0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(selects[0].direction, Direction::ToDevice);
  EXPECT_EQ(bench.drive().blockLength(), 0u);
}

// The steps run in order on one bench. Seek, SetPartition and Tell keep the timeout left by the
// command before them: Seek gets 300000 from the short erase, and SetPartition and Tell get
// 14400000 from the long erase.
TEST(TapeCommands, TimeoutsAndThoseThatKeepThePreviousOne) {
  DriveBench bench;
  struct Step {
    void (*command)(RunState&, Task&);
    uint8_t opcode;
    uint32_t timeoutMs;
  };
  const Step steps[] = {
      {[](RunState& r, Task& t) { Erase(r, t, 0); }, op::kErase6, 300000},
      {[](RunState& r, Task& t) { Seek(r, t, 0); }, op::kLocate10, 300000},
      {[](RunState& r, Task& t) { Erase(r, t, 1); }, op::kErase6, 14400000},
      {[](RunState& r, Task& t) { SetPartition(r, t, 0); }, op::kLocate10, 14400000},
      {[](RunState& r, Task& t) { Tell(r, t); }, op::kReadPosition, 14400000},
      {[](RunState& r, Task& t) { Rewind(r, t); }, op::kRewind, 1200000},
      {[](RunState& r, Task& t) { Reten(r, t); }, op::kLoadUnload, 1800000},
      {[](RunState& r, Task& t) { SpaceEOD(r, t); }, op::kSpace6, 1200000},
      {[](RunState& r, Task& t) { TestUnitReady(r, t); }, op::kTestUnitReady, 60000},
      {[](RunState& r, Task& t) { Inquiry(r, t); }, op::kInquiry, 60000},
      {[](RunState& r, Task& t) { Unltfs(r, t); }, op::kFormatMedium, 1200000},
      {[](RunState& r, Task& t) { RequestTapeAlert(r, t); }, op::kLogSense, 300000},
      {[](RunState& r, Task& t) { ForwardSpaceFilemark(r, t, -1); }, op::kSpace6, 1200000},
      {[](RunState& r, Task& t) { SetBlock(r, t, 0); }, op::kModeSelect6, 60000},
      {[](RunState& r, Task& t) { Unload(r, t); }, op::kLoadUnload, 1200000},
      {[](RunState& r, Task& t) { Load(r, t); }, op::kLoadUnload, 1200000},
      {[](RunState& r, Task& t) { Header_Read(r, t); }, op::kRead6, 60000},
  };
  for (const Step& step : steps) {
    step.command(bench.run, bench.task());
    // For commands that send several blocks, such as Unltfs or Load, the last one is checked.
    const testing::SentCommand& last = bench.task().sent.back();
    ASSERT_TRUE(last.executed);
    EXPECT_EQ(last.cdb[0], step.opcode);
    EXPECT_EQ(last.timeoutMs, step.timeoutMs) << "opcode " << int{step.opcode};
  }
}

class TapeCli : public testing::CliTest {};

// Successive runs on one cartridge, as an operator works a drive.
TEST_F(TapeCli, WriteThenSpaceAndReadBackAcrossRuns) {
  const std::string image = Path("cartridge").string();
  const std::string first = testing::RandomBytes(100), second = testing::RandomBytes(3000);
  ASSERT_EQ(Emu({"--image", image}, {"-b", "64k"}, first).status, 0);
  ASSERT_EQ(Emu({"--image", image}, {"-b", "64k"}, second).status, 0);
  EXPECT_EQ(Tape(), Strings({"record 100", "filemark", "record 3000", "filemark"}));

  auto words = [&](const Strings& args) { return Words({"--image", image}, args); };
  EXPECT_EQ(words({"rewind"}).status, 0);
  Result header = words({"header"});
  EXPECT_EQ(header.status, 0);
  // Standard output holds the record alone; the note that the drive is at BOT goes elsewhere.
  EXPECT_TRUE(header.out == first);
  EXPECT_EQ(header.err, "At BOT\n");
  // The filemark after it: nothing to standard output, and the run says so.
  Result mark = words({"-v", "header"});
  // Status 99 marks the filemark, with the MODE SENSE text and the note on standard error.
  EXPECT_EQ(mark.status, 99);
  EXPECT_EQ(mark.err,
            "Density Code: 0x0 - default\nBlockSize: 0\nFilemark Detected - end of data.\n\n");
  EXPECT_EQ(mark.out, "");
  EXPECT_EQ(words({"tell"}).out, "At block 2\n");

  EXPECT_EQ(words({"bsf", "2"}).status, 0);
  EXPECT_EQ(words({"fsf", "1"}).status, 0);
  Result again = words({"header"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.out == second);

  EXPECT_EQ(words({"seek", "0"}).status, 0);
  EXPECT_EQ(words({"-v", "tell"}).out, "At block 0\nCurrently at BOT\n\n");
  EXPECT_EQ(words({"seod"}).status, 0);
  EXPECT_EQ(words({"tell"}).out, "At block 4\n");
}

// The tape starts with two partitions. After unltfs, moving to partition 1 is refused with status
// 5 and an Illegal Request sense line.
TEST_F(TapeCli, UnltfsLeavesOnePartition) {
  const std::string image = Path("cartridge").string();
  EXPECT_EQ(Words({"--partitions", "2", "--image", image}, {"setpartition", "1"}).status, 0);
  EXPECT_EQ(Words({"--image", image}, {"unltfs"}).status, 0);
  Result refused = Words({"--image", image}, {"-v", "setpartition", "1"});
  EXPECT_EQ(refused.status, 5);
  EXPECT_NE(refused.out.find("Illegal Request, "), std::string::npos) << refused.out;
}

TEST_F(TapeCli, DriveThatNeverSettlesEndsAfterSixtyRetries) {
  // Every TEST UNIT READY from the first on answers unit attention.
  Result result = Words({"--check", "testunitready:1+:6:0x29:0x00"}, {"status"});
  EXPECT_EQ(result.status, 6);
  // 61 TEST UNIT READY commands: the first try and 60 retries.
  EXPECT_EQ(Traced("00").size(), 61u);
  EXPECT_TRUE(Traced("1a").empty());  // status stops after a TEST UNIT READY that failed
}

// An unloaded drive makes tell fail with status 2 and no output. After a load, the same image
// reports block 0.
TEST_F(TapeCli, UnloadedDriveIsNotReadyUntilLoaded) {
  const std::string image = Path("cartridge").string();
  Result tell = Words({"--unloaded", "--image", image}, {"tell"});
  EXPECT_EQ(tell.status, 2);
  EXPECT_EQ(tell.out, "");
  EXPECT_EQ(Words({"--image", image}, {"load"}).status, 0);
  Result loaded = Words({"--image", image}, {"tell"});
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.out, "At block 0\n");
}

// Each verbose run prints its progress text and "done.", then a final newline. Seek and
// setpartition print only the newline.
TEST_F(TapeCli, ProgressTextsAndDone) {
  const std::pair<Strings, std::string> cases[] = {
      {{"erase"}, "Erasing media in drive ... done.\n"},
      {{"lerase"}, "Erasing media in drive ... done.\n"},
      {{"fsf"}, "Spacing forward to the next filemark ... done.\n"},
      {{"fsf", "3"}, "Spacing forward 3 filemarks ... done.\n"},
      {{"bsf", "1"}, "Spacing backwards 1 filemarks ... done.\n"},
      {{"seod"}, "Spacing to end of data (EOD) ... done.\n"},
      {{"unltfs"}, "Removing LTFS Formatting from tape ... done.\n"},
      {{"reten"}, "Retensioning tape ... done.\n"},
      {{"load"}, "Loading media ... done.\n"},
      {{"unload"}, "Unloading media ... done.\n"},
      {{"seek", "0"}, ""},
      {{"setpartition", "0"}, ""},
      {{"wfm", "2"}, "Writing 2 filemark(s) ... done.\n"},
  };
  for (const auto& [args, progress] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Strings verbose = args;
    verbose.insert(verbose.begin(), "-v");
    Result result = Words({}, verbose);
    // Spacing over an empty tape meets its end: the sense line comes before "done.".
    std::string out = result.out;
    const std::string blank = "Blank Check, End of data detected\n";
    if (auto at = out.find(blank); at != std::string::npos) out.erase(at, blank.size());
    EXPECT_EQ(out, progress + "\n");
  }
}

// bsf 1 sends a SPACE over filemarks with count ff ff ff, which is -1 in 24 bits. unltfs sends the
// LOCATE to partition 0 and then FORMAT MEDIUM.
TEST_F(TapeCli, BackwardsAndPartitionCommandBlocks) {
  Words({}, {"bsf", "1"});
  EXPECT_EQ(Trace(), Strings{"11 01 ff ff ff 00 | 0"});
  Words({}, {"unltfs"});
  EXPECT_EQ(Trace(), Strings({"2b 02 00 00 00 00 00 00 00 00 | 0", "04 00 00 00 00 00 | 0"}));
}

// For a 4096-byte header buffer, block length 512 asks for 8 blocks, length 1 asks for 4096
// blocks, and 0 makes a variable-length READ of 4096 bytes. On blank tape each READ ends with
// status 8. A block length of 8192 sends no READ and ends with status 2.
TEST_F(TapeCli, ReadAsksForBlocksInFixedBlockMode) {
  struct Case {
    std::string length;
    Strings sent;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // The tape is blank.
      {"512", {"08 01 00 00 08 00 | 4096"}, 8, "At BOT\n"},
      {"1", {"08 01 00 10 00 00 | 4096"}, 8, "At BOT\n"},
      {"0", {"08 00 00 10 00 00 | 4096"}, 8, "At BOT\n"},
      // Not one block fits the header's buffer: a READ of no block would copy nothing.
      {"8192",
       {},
       2,
       "At BOT\nCannot read: the drive's block length (8192) is larger than the 4096 bytes asked "
       "for.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Result result = Words({"--block-length", c.length}, {"header"});
    EXPECT_EQ(Traced("08"), c.sent);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

// Standard output carries the record alone, also when no drive can be had.
TEST_F(TapeCli, HeaderRunsTellWhyNoDriveWasHadOnStandardError) {
  // No drive gives status 192 and a busy drive gives 197. In both cases standard output stays
  // empty.
  Result none = Words({"--drives", "0"}, {"header"});
  EXPECT_EQ(none.status, 192);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "Device unavailable.\n");

  Result busy = Words({"--busy"}, {"header"});
  EXPECT_EQ(busy.status, 197);
  EXPECT_EQ(busy.out, "");
  EXPECT_EQ(busy.err, "Cannot get exclusive access - ObtainExclusiveAccess returned -536870203\n");
}

TEST_F(TapeCli, LoadAndUnloadRecordOneOrZero) {
  struct Case {
    Strings options;
    Strings args;
    int status;
  };
  // A CHECK CONDITION on the load or unload itself gives 1. A unit attention from TEST UNIT READY
  // is cleared to 0 by a load that succeeds. A failed timeout step gives 2.
  const Case cases[] = {
      {{"--check", "loadunload:1:3:0x53:0x00"}, {"load"}, 1},
      {{"--check", "loadunload:1:6:0x28:0x00"}, {"unload"}, 1},
      // The unit attention that TEST UNIT READY records is cleared by a load that succeeds.
      {{"--check", "testunitready:1:6:0x28:0x00"}, {"load"}, 0},
      {{"--fail", "loadunload:1:timeout"}, {"load"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    Result result = Words(c.options, c.args);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST_F(TapeCli, RetensionLeavesAnIllegalRequestUnrecorded) {
  // Sense key 5 on the retension records nothing and sends no TEST UNIT READY.
  Result illegal = Words({"--check", "loadunload:1:5:0x24:0x00"}, {"reten"});
  EXPECT_EQ(illegal.status, 0);
  EXPECT_EQ(Trace(), Strings{"1b 00 00 00 0a 00 | 0"});

  Result failed = Words(
      {"--check", "loadunload:1:3:0x51:0x00", "--check", "testunitready:1:4:0x44:0x00"}, {"reten"});
  // With key 3 on the retension and key 4 on TEST UNIT READY, the run ends with 4.
  EXPECT_EQ(failed.status, 4);  // what TEST UNIT READY then reports
  EXPECT_EQ(Trace(), Strings({"1b 00 00 00 0a 00 | 0", "00 00 00 00 00 00 | 0"}));

  // A drive that is ready again afterwards does not hide the retension's own failure.
  Result recovered = Words({"--check", "loadunload:1:3:0x11:0x00"}, {"-v", "reten"});
  // TEST UNIT READY answers GOOD here, so the retension's own key, 3, is recorded. Its sense line
  // comes before "done.".
  EXPECT_EQ(recovered.status, 3);
  EXPECT_EQ(recovered.out, "Retensioning tape ... Medium Error, Unrecovered read error\ndone.\n\n");
  EXPECT_EQ(Trace(), Strings({"1b 00 00 00 0a 00 | 0", "00 00 00 00 00 00 | 0"}));
}

// Each injected step failure ends the run with status 2 and prints its banner on standard output
// or standard error. The trace counts the commands that were sent; a failure to set up the command
// block sends none.
TEST_F(TapeCli, FailedStepsPrintTheirBannerOnTheMembersStreamAndFailTheRun) {
  struct Case {
    std::string fail;
    Strings args;
    std::string out, err;
    size_t commands;
  };
  const std::string cdb = "*********** ERROR Setting CDB ***********\n\n";
  const Case cases[] = {
      {"rewind:1:cdb", {"rewind"}, "", cdb, 0},
      {"rewind:1:timeout", {"rewind"}, "", "*********** ERROR Setting Timeout ***********\n\n", 1},
      {"space:1:execute", {"fsf"}, "*********** ERROR Executing Task ***********\n\n", "", 0},
      {"readposition:1:range",
       {"tell"},
       "*********** ERROR Setting SG Entries ***********\n\n",
       "",
       0},
      {"inquiry:1:execute",
       {"inquiry"},
       "*********** ERROR Executing Inquiry ***********\n\n",
       "",
       0},
      {"loadunload:1:cdb",
       {"unload", "-v"},
       "Unloading media ... Unload: *********** ERROR Setting CDB ***********\n\ndone.\n\n",
       "",
       1},
      {"testunitready:1:execute",
       {"load"},
       "",
       "Test Unit Ready: *********** ERROR Executing TestUnitReady ***********\n"
       "Error code from ExecuteTaskSync was -536870198\n",
       1},
      {"modeselect:1:range",
       {"setblk", "0"},
       "",
       "*********** ERROR Setting SG Entries ***********\n\n",
       0},
      // The block of SetPartition's LOCATE stays on the task and must not run a second time.
      {"formatmedium:1:cdb", {"unltfs"}, "", cdb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    Result result = Words({"--fail", c.fail}, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Trace().size(), c.commands);
  }
}

}  // namespace
}  // namespace reelpipe
