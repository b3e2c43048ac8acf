// Runs the programs as a user would: arguments and standard input in, standard output, standard
// error, exit status and the emulated drive's trace, tape and data out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testing/CliTest.h"

namespace {

namespace fs = std::filesystem;
using reelpipe::testing::Lines;
using reelpipe::testing::RandomBytes;
using reelpipe::testing::ReadFile;
using reelpipe::testing::WriteFile;
using Result = reelpipe::testing::ProcessResult;
using Cli = reelpipe::testing::CliTest;

using Strings = std::vector<std::string>;

// Help is a successful run: the text goes to standard output, and standard error stays empty.
TEST_F(Cli, UsageText) {
  Result result = Run(REELPIPE_BIN, {"-h"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, reelpipe::testing::kUsageText);
  EXPECT_EQ(result.err, "");
}

// "-b 0" comes before -Vx, and 0 alone ends with status 2, so the version request is answered
// without the block size being checked. The trailing x after V does not turn it into an error.
TEST_F(Cli, VersionTextNamesTheProgramByItsBaseName) {
  Result result = Run(REELPIPE_BIN, {"-b", "0", "-Vx"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "reelpipe for Apple's OS X - release 20.0\nCopyright (c) the reelpipe authors.\n");
}

// A flag with no value is reported on standard output, while a bad size is reported on standard
// error. "foo" reads as 0 and "-1k" as -1 × 1024 = -1024. "16m" is 16 × 1048576 = 16777216, one
// past the upper limit of 16777215.
TEST_F(Cli, MissingValuesAndBadBlockSizesEndWithStatus2) {
  struct Case {
    Strings args;
    std::string out, err;
  };
  const Case cases[] = {
      {{"-v", "-f"}, "-f requires device argument (ntape0, ntape1, ...)\n", ""},
      {{"-b"}, "-b flag requires a buffer size value.\n", ""},
      {{"-b", "0"}, "", "Block size 0 is out of range: it must be 1 to 16777215 bytes.\n"},
      {{"-b", "foo"}, "", "Block size 0 is out of range: it must be 1 to 16777215 bytes.\n"},
      {{"-b", "-1k"}, "", "Block size -1024 is out of range: it must be 1 to 16777215 bytes.\n"},
      {{"-b", "16m"}, "", "Block size 16777216 is out of range: it must be 1 to 16777215 bytes.\n"},
  };
  for (const Case& c : cases) {
    Result result = Run(REELPIPE_BIN, c.args);
    // Names the failing argument list in the failure message when one case goes wrong.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// Runs the real program with no emulator, so it only holds where no tape drive is present.
TEST_F(Cli, NoDriveAttachedOnThisMachine) {
  // The error_code overload turns a missing /sys folder into an empty loop instead of an
  // exception.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/sys/class/scsi_generic", ignored)) {
    // A device whose type file starts with "1" is taken as the attached tape drive that the skip
    // message names.
    if (ReadFile(entry.path() / "device" / "type").rfind("1", 0) == 0)
      GTEST_SKIP() << "a tape drive is attached";
  }
  Result result = Run(REELPIPE_BIN, {});
  EXPECT_EQ(result.out, "Device unavailable.\n");
  EXPECT_EQ(result.status, 192);
  // The "display" listing prints nothing when there are no drives, yet still ends with the same
  // status.
  Result listing = Run(REELPIPE_BIN, {"display"});
  EXPECT_EQ(listing.out, "");
  EXPECT_EQ(listing.status, 192);
}

// 25000 bytes at -b 10240 split into requests of 10240 + 10240 + 4520. Because the last request is
// short, it alone marks the end of the data, so one filemark follows it.
TEST_F(Cli, ShortLastRequestGetsOneFilemark) {
  std::string input = RandomBytes(25000);
  Result result = Emu({}, {"-b", "10240"}, input);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "At BOT\n");  // only the first request starts at the beginning
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Tape(), Strings({"record 10240", "record 10240", "record 4520", "filemark"}));
  EXPECT_EQ(Data(), input);
  // Each request sends the same two commands before its WRITE. The filemark command is sent once,
  // after the last request.
  EXPECT_EQ(Trace(), Strings({
                         "1a 00 0f 00 10 00 | 255",
                         "03 00 00 00 20 00 | 32",
                         "0a 00 00 28 00 00 | 10240",
                         "1a 00 0f 00 10 00 | 255",
                         "03 00 00 00 20 00 | 32",
                         "0a 00 00 28 00 00 | 10240",
                         "1a 00 0f 00 10 00 | 255",
                         "03 00 00 00 20 00 | 32",
                         "0a 00 00 11 a8 00 | 4520",
                         "10 00 00 00 01 00 | 0",
                     }));
}

// 3 × 4096 ends exactly on a request boundary, so two filemarks mark the end of the data.
TEST_F(Cli, BufferBoundaryAndEmptyInputGetTwoFilemarks) {
  std::string input = RandomBytes(3 * 4096);
  Result result = Emu({}, {"-b", "4k"}, input);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Tape(), Strings({"record 4096", "record 4096", "record 4096", "filemark", "filemark"}));
  EXPECT_EQ(Data(), input);

  // Empty input writes no request at all. The trace holds only the two filemark commands, so the
  // commands sent before each WRITE are skipped too.
  Result empty = Emu({}, {}, "");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(Tape(), Strings({"filemark", "filemark"}));
  EXPECT_EQ(Trace(), Strings({"10 00 00 00 01 00 | 0", "10 00 00 00 01 00 | 0"}));
}

// 70000 bytes of input. A later non-option word such as "foo" puts the block size back to the
// 10240-byte default. In the second run -B and K are accepted and come after "foo", so the
// requests are 65536 + 4464 = 70000.
TEST_F(Cli, DefaultBlockSizeAndItsResetByOtherArguments) {
  std::string input = RandomBytes(70000);
  Emu({}, {"-b", "64k", "foo"}, input);
  EXPECT_EQ(Traced("0a").front(), "0a 00 00 28 00 00 | 10240");
  Emu({}, {"foo", "-B", "64K", "-v", "status"}, input);
  EXPECT_EQ(Traced("0a"), Strings({"0a 00 01 00 00 00 | 65536", "0a 00 00 11 70 00 | 4464"}));
  EXPECT_EQ(Data(), input);
}

// With a 512-byte drive block, 25000 bytes go out as 10240 + 10240 + 4520. The 4520 is rounded up
// to 9 × 512 = 4608, so 4608 − 4520 = 88 zero bytes are added. The tape then holds 20 + 20 + 9 =
// 49 blocks.
TEST_F(Cli, FixedBlockModePadsTheLastRequestToWholeBlocks) {
  std::string input = RandomBytes(25000);
  Result result = Emu({"--block-length", "512"}, {"-b", "10240"}, input);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Traced("0a"), Strings({"0a 01 00 00 14 00 | 10240", "0a 01 00 00 14 00 | 10240",
                                   "0a 01 00 00 09 00 | 4608"}));
  EXPECT_EQ(Data(), input + std::string(88, '\0'));
  Strings tape = Tape();
  ASSERT_EQ(tape.size(), 50u);  // 49 blocks of 512 bytes, then the filemark
  EXPECT_EQ(tape.front(), "record 512");
  EXPECT_EQ(tape.back(), "filemark");
}

// 1000 is not a whole number of 512-byte blocks, so the run ends with status 2 before any WRITE
// and the tape stays empty.
TEST_F(Cli, BlockSizeNotWholeDriveBlocksIsRefusedBeforeTheFirstWrite) {
  Result result = Emu({"--block-length", "512"}, {"-b", "1000"}, RandomBytes(5000));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Block size 1000 is not a multiple of the drive's block length 512.\n");
  EXPECT_TRUE(Traced("0a").empty());
  EXPECT_TRUE(Tape().empty());
}

// 15000 bytes at 10k make two requests, 10240 + 4760. The density report is printed before each
// request, and the progress on standard error is cumulative, each figure starting with a carriage
// return.
TEST_F(Cli, VerboseOutput) {
  Result result = Emu({"--density", "0x5b"}, {"-v", "-b", "10k"}, RandomBytes(15000));
  EXPECT_EQ(result.status, 0);
  const std::string block = "Density Code: 0x5b - Unrecognized tape density\nBlockSize: 0\n";
  EXPECT_EQ(result.out, block + "At BOT\n" + block + "done.\n\n");
  EXPECT_EQ(result.err,
            "\r  Transferred 10240 bytes to the tape\r  Transferred 15000 bytes to the tape");
}

// 250 bytes at -b 100 make three requests: 100 + 100 + 50. Nothing reaches the tape, so every
// request again starts at the beginning and reports "At BOT".
TEST_F(Cli, WriteProtectedCartridge) {
  Result result = Emu({"--write-protect"}, {"-b", "100"}, RandomBytes(250));
  EXPECT_EQ(result.out,
            "At BOT\nWrite Protected.\nAt BOT\nWrite Protected.\nAt BOT\nWrite Protected.\n");
  EXPECT_EQ(Traced("0a").size(), 3u);  // every request is still sent
  EXPECT_EQ(result.status, 7);         // DATA PROTECT
  EXPECT_TRUE(Tape().empty());
}

// 35 bytes at -b 10 make four requests (10 + 10 + 10 + 5), so one filemark follows. Each entry is
// passed as its own --check option. The third field is the sense key, and the first two cases end
// with it as the status: 3, and 0x0d = 13. With a last field of 1 the status is 99, whether the
// key is 0 or 3.
TEST_F(Cli, CheckConditionsBecomeTheExitStatus) {
  struct Case {
    Strings checks;
    int status;
  };
  const Case cases[] = {
      {{"write:2:3:0x11:0"}, 3},
      // A later warning with sense key 0 does not wipe the failure before it.
      {{"write:1:0x0d:0:2", "write:3:0:0:2"}, 13},
      {{"filemark:1:0:0:1"}, 99},
      {{"write:1:3:0:1"}, 99},
  };
  for (const Case& c : cases) {
    Strings options;
    for (const std::string& check : c.checks) {
      options.push_back("--check");
      options.push_back(check);
    }
    std::string input = RandomBytes(35);
    Result result = Emu(options, {"-b", "10"}, input);
    SCOPED_TRACE(::testing::PrintToString(c.checks));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Traced("0a").size(), 4u);  // the copy goes on
    EXPECT_EQ(Traced("10").size(), 1u);
  }
  // Sense key 3 with 0x11 is spelled out in words only when -v is given.
  Result verbose = Emu({"--check", "write:1:3:0x11:0"}, {"-v", "-b", "10"}, "abc");
  EXPECT_NE(verbose.out.find("Medium Error, Unrecovered read error\n"), std::string::npos);
}

// 40960 bytes at the default 10240 make four requests. All four are still sent after the
// 15000-byte warning and the 25000-byte capacity are passed, and the run ends with 13.
TEST_F(Cli, CopyGoesOnPastTheEndOfTheMedium) {
  std::string input = RandomBytes(40960);
  Result result = Emu({"--capacity", "25000", "--early-warning", "15000"}, {}, input);
  EXPECT_EQ(Traced("0a").size(), 4u);
  EXPECT_EQ(result.status, 13);  // VOLUME OVERFLOW
}

// Each --fail entry is a command, which of its occurrences, and the step of the task that is
// refused. 25 bytes at -b 10 make three WRITEs: 10 + 10 + 5. Refusals in the steps before the data
// (mode sense, request sense) end with 1 and are reported on standard error. A refused WRITE step
// ends with 2.
TEST_F(Cli, FailedStepsAndTheirStatuses) {
  struct Case {
    std::string fail;
    int status;
    std::string out, err;
    size_t writes;
  };
  const Case cases[] = {
      {"modesense:2:execute", 1, "At BOT\n",
       "Mode Sense: *********** ERROR Executing Task ***********\n\n", 1},
      {"requestsense:1:cdb", 1, "", "Could not set SCSI CDB for command.\n\n", 0},
      {"write:2:range", 2, "At BOT\n", "Unable to configure SG Entries for SCSI task\n\n", 1},
      {"write:1:timeout", 2, "At BOT\n", "Unable to set SCSI timeout for command\n\n", 0},
      // The data may lack their filemark: the run does not end in success.
      {"filemark:1:execute", 2, "At BOT\n*********** ERROR Executing Task ***********\n\n", "", 3},
      // The task still holds the last WRITE's block, which must not run again.
      {"filemark:1:cdb", 2, "At BOT\n*********** ERROR Setting CDB ***********\n\n", "", 3},
      // A refused range is ignored; the filemark then runs with no data at all.
      {"filemark:1:range", 0, "At BOT\n", "", 3},
  };
  for (const Case& c : cases) {
    Result result = Emu({"--fail", c.fail}, {"-b", "10"}, RandomBytes(25));
    SCOPED_TRACE(c.fail);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Traced("0a").size(), c.writes);
    // With its range refused, the filemark command still runs, and its trace line ends with 0.
    if (c.fail == "filemark:1:range") {
      EXPECT_EQ(Traced("10").back(), "10 00 00 00 01 00 | 0");
    }
  }
  // At the default size, "abc" is one WRITE request, and the error line starts with a fixed prefix
  // followed by the failure's own text.
  Result exec = Emu({"--fail", "write:1:execute"}, {}, "abc");
  EXPECT_EQ(exec.status, 2);
  EXPECT_EQ(exec.err.rfind("Unable to execute SCSI write command - ", 0), 0u);
}

// Runs the emulator directly because Emu would replace the input file. "/" is opened as standard
// input, so the first read fails and the run ends with 1 before any WRITE.
TEST_F(Cli, ReadErrorOnStandardInputIsNeverData) {
  Strings options = {"--tape", Path("tape").string(), "--trace", Path("trace").string(), "--"};
  Result result = Run(REELPIPE_EMU_BIN, options, "/");  // read() on a directory fails
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error reading standard input: Is a directory\n");
  EXPECT_TRUE(Traced("0a").empty());
  EXPECT_TRUE(Tape().empty());
}

// The listing prints one line per emulated drive with its vendor, product and revision. It sends
// no command and ends with 192, the same status as "Device unavailable.".
TEST_F(Cli, ListingAndSelection) {
  Result listing =
      Emu({"--drives", "3", "--vendor", "ACME", "--product", "LTO-9", "--revision", "A1"},
          {"display"}, "abc");
  EXPECT_EQ(listing.out,
            "  ntape0: ACME LTO-9 A1\n  ntape1: ACME LTO-9 A1\n  ntape2: ACME LTO-9 A1\n");
  EXPECT_EQ(listing.status, 192);
  EXPECT_TRUE(Trace().empty());

  // ntape3 is past the three drives. "ntape/" does not name a drive either.
  for (const char* name : {"ntape3", "ntape/"}) {
    Result none = Emu({"--drives", "3"}, {"-f", name}, "abc");
    EXPECT_EQ(none.out, "Device unavailable.\n") << name;
    EXPECT_EQ(none.status, 192);
  }
  // "nst2" is accepted, and the three input bytes become one record and its filemark.
  Result chosen = Emu({"--drives", "3"}, {"-f", "nst2"}, "abc");
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(Tape(), Strings({"record 3", "filemark"}));

  Result noDrives = Emu({"--drives", "0"}, {}, "abc");
  EXPECT_EQ(noDrives.out, "Device unavailable.\n");
  EXPECT_EQ(noDrives.status, 192);
}

// When exclusive access is refused, the run ends with 197 before any command is sent.
TEST_F(Cli, BusyDriveIsNotWritten) {
  Result result = Emu({"--busy"}, {"-v"}, "abc");
  EXPECT_EQ(result.out,
            "Cannot get exclusive access - ObtainExclusiveAccess returned -536870203\n");
  EXPECT_EQ(result.status, 197);
  EXPECT_TRUE(Trace().empty());
}

// Whatever the drive does, the status tells whether every byte reached the tape: the input
// ends short of a request, on a request boundary, or is empty, in both block modes.
TEST_F(Cli, WriterFaultsNeverEndInSuccess) {
  // At -b 10, 25 bytes end with a short 5-byte request and one filemark. 30 bytes end on a
  // boundary, so two filemarks follow.
  const std::string shortLast = RandomBytes(25), boundary = RandomBytes(30);
  const std::string busyWrite =
      "Unable to execute SCSI write command - WRITE(6) ended with task status 08h (BUSY)\n\n";
  // Builds the line printed when WRITE FILEMARKS(6) ends with a task status other than GOOD.
  auto banner = [](const char* status) {
    return "*********** ERROR Executing Task *********** WRITE FILEMARKS(6) ended with task "
           "status " +
           std::string(status) + "\n\n";
  };
  const std::string busy = banner("08h (BUSY)");
  struct Case {
    const char* what;
    Strings options;
    std::string input;
    int status;
    std::string out, err;
    Strings tape;
  };
  // --status gives the command, which occurrence ("1+" means every one from the first) and the
  // task status it ends with. In every case the expected tape is what actually reached it, and the
  // status is never 0.
  const Case cases[] = {
      {"a busy WRITE ends the run",
       {"--status", "write:2:8"},
       shortLast,
       2,
       "At BOT\n",
       busyWrite,
       {"record 10"}},
      {"a reserved WRITE in fixed-block mode",
       {"--block-length", "5", "--status", "write:1:0x18"},
       boundary,
       2,
       "At BOT\n",
       "Unable to execute SCSI write command - WRITE(6) ended with task status 18h (RESERVATION "
       "CONFLICT)\n\n",
       {}},
      {"a busy filemark after a short request",
       {"--status", "filemark:1:8"},
       shortLast,
       2,
       "At BOT\n" + busy,
       "",
       {"record 10", "record 10", "record 5"}},
      // The second filemark is written and ends GOOD; the lost first one still counts.
      {"a busy filemark on a boundary",
       {"--status", "filemark:1:0x28"},
       boundary,
       2,
       "At BOT\n" + banner("28h (TASK SET FULL)"),
       "",
       {"record 10", "record 10", "record 10", "filemark"}},
      {"busy filemarks after empty input",
       {"--status", "filemark:1+:8"},
       "",
       2,
       busy + busy,
       "",
       {}},
      {"a warning after a failed filemark",
       {"--fail", "filemark:1:execute", "--check", "filemark:2:0:0:2"},
       "",
       2,
       "*********** ERROR Executing Task ***********\n\n",
       "",
       {"filemark"}},
      {"a failed filemark in fixed-block mode",
       {"--block-length", "5", "--fail", "filemark:1:timeout"},
       shortLast,
       2,
       "At BOT\n*********** ERROR Setting Timeout ***********\n\n",
       "",
       {"record 5", "record 5", "record 5", "record 5", "record 5", "filemark"}},
      // Past the physical end nothing more fits, not even the shorter last request.
      {"the end of the medium", {"--capacity", "15"}, shortLast, 13, "At BOT\n", "", {"record 10"}},
      {"the end of the medium in fixed-block mode",
       {"--capacity", "15", "--block-length", "5"},
       shortLast,
       13,
       "At BOT\n",
       "",
       {"record 5", "record 5", "record 5"}},
      {"the end of the medium on a boundary",
       {"--capacity", "20"},
       boundary,
       13,
       "At BOT\n",
       "",
       {"record 10", "record 10"}},
  };
  // Each case runs at -b 10, so the records are 10 bytes, or 5 with --block-length 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result result = Emu(c.options, {"-b", "10"}, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Tape(), c.tape);
  }
}

// "display" comes first, so "-b 0" does not end the run with status 2. Standard error stays empty
// and no command is sent.
TEST_F(Cli, AListingRunNeverChecksTheBlockSize) {
  Result result = Emu({"--drives", "2"}, {"display", "-b", "0"}, "abc");
  EXPECT_EQ(result.out,
            "  ntape0: EMULATED VIRTUAL TAPE 0100\n  ntape1: EMULATED VIRTUAL TAPE 0100\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 192);
  EXPECT_TRUE(Trace().empty());
}

// Under a daemon the standard streams may start closed; they must stay closed rather than
// become the drive or one of the emulator's files.
TEST_F(Cli, ClosedStandardStreamsStayClosed) {
  // Both runs start one standard descriptor closed and check that no file the emulator opens takes
  // its place.
  WriteFile(Path("input"), "abc");
  // The data file is opened for reading and writing: as descriptor 0 it would be read as an
  // empty archive.
  Strings options = {"--data", Path("data").string(), "--"};
  // The input file exists, but descriptor 0 is closed rather than opened on it, so the read fails
  // with EBADF.
  Result noInput =
      reelpipe::testing::RunProcess(REELPIPE_EMU_BIN, options, Path("input"), dir_, {0});
  EXPECT_EQ(noInput.status, 1);
  EXPECT_EQ(noInput.err, "Error reading standard input: Bad file descriptor\n");
  EXPECT_EQ(Data(), "");

  // Descriptor 1 is closed and -v asks for output. If the trace file had become descriptor 1,
  // lines without " | " would show up in it.
  options = {"--trace", Path("trace").string(), "--unloaded", "--", "-v"};
  Result noOutput =
      reelpipe::testing::RunProcess(REELPIPE_EMU_BIN, options, Path("input"), dir_, {1});
  EXPECT_EQ(noOutput.status, 2);  // NOT READY: the cartridge is not loaded
  for (const std::string& line : Trace()) EXPECT_NE(line.find(" | "), std::string::npos) << line;
}

}  // namespace
