// Runs reelpipe-emu as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using Result = reelpipe::testing::ProcessResult;
using reelpipe::testing::ReadFile;

// Each test gets its own temporary folder; Run writes the input to the file "in" there,
// overwriting the last run's, and starts the emulator binary with the given arguments.
class EmuCli : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.Path(name); }

  Result Run(std::vector<std::string> args, const std::string& input) {
    reelpipe::testing::WriteFile(Path("in"), input);
    return reelpipe::testing::RunProcess(REELPIPE_EMU_BIN, args, Path("in"), dir_);
  }

  reelpipe::testing::TempDir dir_;
};

TEST_F(EmuCli, BadEmulatorOptionsEndBeforeReelpipeRuns) {
  // Each case is an emulator option list that must be refused before the program starts.
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate", "--"},
      {"--drives"},
      {"--drives", "many", "--"},
      {"--block-length", "0x1000000", "--"},
      {"--check", "write:1:3:0x11", "--"},
      {"--check", "writes:1:3:0x11:0", "--"},
      {"--fail", "write:1:later", "--"},
  };
  for (auto args : cases) {
    // The trace option goes first so that a missing trace file shows nothing ran; args[2] is then
    // the case's first word, printed when a check fails.
    args.insert(args.begin(), {"--trace", Path("trace")});
    Result result = Run(args, "abc");
    EXPECT_EQ(result.status, 125) << args[2];
    EXPECT_EQ(result.out, "") << args[2];
    // rfind with position 0 is a test that the error starts with this prefix.
    EXPECT_EQ(result.err.rfind("reelpipe-emu: ", 0), 0u) << args[2];
    EXPECT_FALSE(fs::exists(Path("trace"))) << args[2];
  }
}

TEST_F(EmuCli, HelpGoesToStandardOutputAndRunsNothing) {
  // The words after --help, the trace file and the program's -v alike, are ignored.
  Result result = Run({"--help", "--trace", Path("trace"), "--", "-v"}, "abc");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("usage: reelpipe-emu [options] -- [reelpipe arguments]\n", 0), 0u);
  EXPECT_NE(result.out.find("  --fail KIND:N:STEP "), std::string::npos);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(Path("trace")));
}

TEST_F(EmuCli, OutputFilesDescribeTheSelectedDrive) {
  // The bytes vary along the input, so a shifted or reordered copy in the data file would not
  // compare equal.
  std::string input(25000, 'x');
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 31 + i / 251);
  // Two drives, with the program's -f selecting drive 1. The checks and failures injected into
  // that drive's commands still leave the run with status 0.
  Result result =
      Run({"--drives", "2", "--check", "rewind:1:5:0x24:0", "--fail", "locate:1:cdb", "--trace",
           Path("trace"), "--tape", Path("tape"), "--data", Path("data"), "--", "-f", "ntape1"},
          input);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(Path("data")), input);
  // 25000 bytes at the block size used here make 10240 + 10240 + 4520, then a filemark.
  EXPECT_EQ(ReadFile(Path("tape")), "record 10240\nrecord 10240\nrecord 4520\nfilemark\n");
  const std::string trace = ReadFile(Path("trace"));
  // In the write lines, the length bytes after the opcode, 00 28 00, read as 0x2800 = 10240, the
  // figure after the bar.
  EXPECT_EQ(trace.rfind(
                "1a 00 0f 00 10 00 | 255\n03 00 00 00 20 00 | 32\n0a 00 00 28 00 00 | 10240\n", 0),
            0u);
  // 00 11 a8 reads as 0x11a8 = 4520, the short last record.
  EXPECT_NE(trace.find("\n0a 00 00 11 a8 00 | 4520\n10 00 00 00 01 00 | 0\n"), std::string::npos);

  // No drive selected: the files exist and are empty.
  result = Run({"--drives", "0", "--trace", Path("trace"), "--tape", Path("tape"), "--data",
                Path("data"), "--"},
               input);
  // With no drive the program reports the device unavailable, yet the files opened before the run
  // exist and stay empty.
  EXPECT_EQ(result.out, "Device unavailable.\n");
  for (const char* file : {"trace", "tape", "data"}) {
    EXPECT_TRUE(fs::exists(Path(file))) << file;
    EXPECT_EQ(fs::file_size(Path(file)), 0u) << file;
  }
}

TEST_F(EmuCli, AnImageKeepsTheCartridgeBetweenRuns) {
  const std::string first(25000, 'a'), second(3000, 'b');
  // With a 10k block, 25000 bytes become two 10240-byte records and one of 4520. Position 4 lies
  // past those three records and the filemark.
  Result result = Run({"--image", Path("t"), "--", "-b", "10k"}, first);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(Path("t")),
            "reelpipe-emu image 1\n"
            "[drive]\nloaded yes\npartition 0\nposition 4\nblock-length 0\ndensity 0\n"
            "[partition 0]\ndata t.p0\noverflowed no\n"
            "record 10240 2\nrecord 4520 1\nfilemark 1\n");
  // The partition's bytes live in the side file named after the image with .p0.
  EXPECT_EQ(ReadFile(Path("t.p0")), first);

  // The second run goes on where the first stopped; what its options say of the medium
  // gives way to the image.
  result = Run({"--image", Path("t"), "--block-length", "512", "--tape", Path("tape"), "--data",
                Path("data"), "--"},
               second);
  // The second run continues after the first filemark, so its listing holds both runs' objects.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(Path("tape")),
            "record 10240\nrecord 10240\nrecord 4520\nfilemark\nrecord 3000\nfilemark\n");
  // With an image, --data is a copy of the side files made at the end, so it holds the bytes of
  // both runs.
  EXPECT_EQ(ReadFile(Path("data")), first + second);

  // A run that opens no drive leaves the image as it was.
  const std::string image = ReadFile(Path("t"));
  result = Run({"--image", Path("t"), "--", "display"}, "");
  // 192 is the low byte of the no-device result code.
  EXPECT_EQ(result.status, 192);
  EXPECT_EQ(ReadFile(Path("t")), image);
}

TEST_F(EmuCli, ABadImageEndsTheRunBeforeReelpipeStarts) {
  const std::string head = "reelpipe-emu image 1\n[drive]\n";
  // Each case pairs an image text with words its error must contain. t.p0 is rewritten with "abc",
  // so it holds the 3 bytes that the case needing 10 bytes counts on.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not an image"},
      {"reelpipe-emu image 2\n", "not an image"},
      {head + "loaded maybe\n[partition 0]\n", "loaded must be yes or no"},
      {head + "position 1\n[partition 0]\n", "beyond the end of data"},
      {head + "partition 1\n[partition 0]\n", "partition the cartridge lacks"},
      {head, "no [partition 0] section"},
      {head + "[partition 0]\nrecord 10 1\n", "needs a data line"},
      {head + "[partition 0]\ndata t.p0\nrecord 10 1\n", "holds 3 bytes; the records need 10"},
      {head + "[partition 0]\ndata ../x\n", "in the image's folder"},
      {head + "[partition 0]\nrecord 0 1\n", "at least 1 byte"},
      {head + "[partition 0]\nfilemark 0\n", "bad filemark count"},
      {head + "[partition 0]\nsetmark 1\n", "unknown key setmark"},
      {head + "[partition 0\n", "bad section header"},
  };
  for (const auto& [text, fault] : cases) {
    reelpipe::testing::WriteFile(Path("t"), text);
    reelpipe::testing::WriteFile(Path("t.p0"), "abc");
    Result result = Run({"--image", Path("t"), "--trace", Path("trace"), "--"}, "x");
    EXPECT_EQ(result.status, 125) << text;
    EXPECT_NE(result.err.find(fault), std::string::npos) << text << result.err;
    // A refused image is left exactly as it was written.
    EXPECT_EQ(ReadFile(Path("t")), text);
  }
}

// An operator's session on one two-partition cartridge, one run per command.
TEST_F(EmuCli, SuccessiveRunsActOnOneTape) {
  // Command words; "write" alone copies the input in writer mode.
  auto run = [&](std::vector<std::string> words, const std::string& input = "") {
    // Every command of the session shares one image and rewrites the tape listing.
    std::vector<std::string> args = {"--image", Path("t"), "--tape", Path("tape")};
    if (words == std::vector<std::string>{"write"})
      words.clear();
    else
      args.push_back("--command-words");
    args.push_back("--");
    args.insert(args.end(), words.begin(), words.end());
    return Run(args, input);
  };
  const std::string first(5000, 'f'), second = "second record";
  // The first run creates a two-partition image. With a 64k block the 5000-byte input becomes one
  // record, then a filemark.
  ASSERT_EQ(Run({"--image", Path("t"), "--partitions", "2", "--", "-b", "64k"}, first).status, 0);
  EXPECT_EQ(run({"setpartition", "1"}).status, 0);
  EXPECT_EQ(run({"write"}, second).status, 0);
  // With two partitions, the listing names each partition before its objects.
  EXPECT_EQ(ReadFile(Path("tape")),
            "partition 0\nrecord 5000\nfilemark\npartition 1\nrecord 13\nfilemark\n");

  EXPECT_EQ(run({"rewind"}).status, 0);  // of partition 1
  Result header = run({"header"});
  EXPECT_EQ(header.status, 0);
  EXPECT_EQ(header.out, second);
  EXPECT_EQ(run({"setpartition", "0"}).status, 0);
  EXPECT_EQ(run({"fsf", "1"}).status, 0);
  Result tell = run({"tell"});
  // fsf 1 on partition 0 passes the record and the filemark, so the position is block 2.
  EXPECT_EQ(tell.out, "At block 2\n");

  // Unloaded stays unloaded until a load, which goes back to the beginning.
  EXPECT_EQ(run({"unload"}).status, 0);
  // An unloaded drive stays unloaded across runs because the image keeps that state.
  EXPECT_EQ(run({"tell"}).status, 2);
  EXPECT_EQ(run({"load"}).status, 0);
  // Load returns to the beginning of partition 0; header prints the first 4096 bytes of the
  // 5000-byte record.
  EXPECT_EQ(run({"header"}).out, first.substr(0, 4096));

  // Removing the LTFS format leaves one empty partition, and its side file only.
  EXPECT_EQ(run({"unltfs"}).status, 0);
  // The listing is empty, t.p0 remains as an empty file, and t.p1 is removed at the end of the
  // run.
  EXPECT_EQ(ReadFile(Path("tape")), "");
  EXPECT_TRUE(fs::exists(Path("t.p0")));
  EXPECT_FALSE(fs::exists(Path("t.p1")));
  EXPECT_EQ(fs::file_size(Path("t.p0")), 0u);
}

TEST_F(EmuCli, DriveOptionsReachTheCommandWords) {
  Result inquiry = Run({"--serial", "SN12345678X", "--command-words", "--", "inquiry"}, "");
  EXPECT_EQ(inquiry.status, 0);
  // The output shows only the first nine characters of the serial, SN1234567.
  EXPECT_NE(inquiry.out.find("\nSerial = SN1234567\n"), std::string::npos) << inquiry.out;

  Result alerts = Run({"--alert", "3", "--alert", "20", "--command-words", "--", "alert"}, "");
  EXPECT_EQ(alerts.status, 0);
  // Alert 20 appears in hex as 0x14.
  EXPECT_NE(alerts.err.find("Alert[0x14]=1\n"), std::string::npos);
  EXPECT_NE(alerts.err.find("TapeAlert[3]:   Hard Error: Uncorrectable read/write error.\n"),
            std::string::npos);

  // A raw page: here one that says the drive has no TapeAlert page.
  Result none = Run({"--alert-page", "2e000000", "--command-words", "--", "-v", "alert"}, "");
  // Both this raw page and an empty one make alert fail with status 1 and the same message.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Tape Alert not supported by this drive.\n");
  Result empty = Run({"--alert-page", "", "--command-words", "--", "-v", "alert"}, "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "Tape Alert not supported by this drive.\n");

  // Not ready until loaded; a drive that keeps answering UNIT ATTENTION stops being asked.
  std::vector<std::string> args = {"--unloaded", "--check",     "testunitready:1+:6:0x28:0",
                                   "--trace",    Path("trace"), "--command-words",
                                   "--"};
  args.push_back("tell");
  EXPECT_EQ(Run(args, "").status, 2);
  args.back() = "load";
  EXPECT_EQ(Run(args, "").status, 0);
  const std::string trace = ReadFile(Path("trace"));
  // rfind from size - 2 skips the final newline and finds the one before the last line, so this
  // compares only the last command in the trace.
  EXPECT_EQ(trace.substr(trace.rfind('\n', trace.size() - 2) + 1), "1b 00 00 00 01 00 | 0\n");
}

}  // namespace
