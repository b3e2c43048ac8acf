/*
 * Tests RequestTapeAlert and the table of flag texts. Page builds a raw TapeAlert log page from
 * parameters. ReportOf runs RequestTapeAlert once against a scripted task that replies with that
 * page, and catches any FatalExit. AlertLines builds the "Alert[0x..]=n" lines that the command
 * prints on standard error before the texts of the set flags. The cases cover the table's
 * contents, a page from the emulated drive, a zero page length, a parameter code of 0, and reads
 * bounded by the 324-byte data range, then the "alert" word run through the command line with its
 * command trace.
 */
#include "TapeAlert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FatalExit.h"
#include "TapeAlertMessages.h"
#include "testing/CliTest.h"

namespace reelpipe {
namespace {

using testing::CapturedStreams;
using testing::ScriptedTask;

// One log parameter. Its value goes in the first value byte and any further value bytes are zero;
// a length of 0 gives a parameter header with no value byte.
struct Param {
  uint16_t code;
  uint8_t value;
  uint8_t length = 1;
};

// A TapeAlert page of these parameters; pageLength overrides what the header claims.
std::vector<uint8_t> Page(const std::vector<Param>& params, int pageLength = -1) {
  // Page code 0x2e; bytes 2 and 3 are filled in below with the page length.
  std::vector<uint8_t> page = {0x2e, 0x00, 0x00, 0x00};
  for (const Param& p : params) {
    // A four-byte parameter header: the code big-endian, control byte 0x03, then the value length.
    page.insert(page.end(),
                {static_cast<uint8_t>(p.code >> 8), static_cast<uint8_t>(p.code), 0x03, p.length});
    // For example {5, 1, 255} appends 1 and then 254 zero bytes.
    for (int i = 0; i < p.length; ++i) page.push_back(i == 0 ? p.value : 0);
  }
  // By default the length counts every byte after the 4-byte header, so two one-byte parameters
  // give 10; the tests pass 0 and 0xffff to make the header disagree with the data.
  const size_t length = pageLength >= 0 ? static_cast<size_t>(pageLength) : page.size() - 4;
  page[2] = static_cast<uint8_t>(length >> 8);
  page[3] = static_cast<uint8_t>(length);
  return page;
}

// What one RequestTapeAlert run left behind, kept even when it ended in a fatal exit.
struct Report {
  int status = 0;  // the fatal exit's, or 0 when it returned
  std::string out, err;
};

// Output written before a FatalExit is still captured, so a test can check both the status and
// what was printed first.
Report ReportOf(const std::vector<uint8_t>& page, bool verbose = false) {
  CapturedStreams streams;
  RunState run;
  run.out = streams.out();
  run.err = streams.err();
  run.verbose = verbose;
  ScriptedTask task;
  task.reply = page;
  Report report;
  try {
    RequestTapeAlert(run, task);
  } catch (const FatalExit& fatal) {
    report.status = fatal.status;
  }
  report.out = streams.Out();
  report.err = streams.Err();
  return report;
}

// The code is printed in lowercase hex with no padding: for example 10 gives "Alert[0xa]=0" and 50
// gives "Alert[0x32]=1" when it is in set.
std::string AlertLines(int first, int last, const std::vector<int>& set) {
  std::string lines;
  for (int code = first; code <= last; ++code) {
    char line[32];
    bool on = std::find(set.begin(), set.end(), code) != set.end();
    std::snprintf(line, sizeof line, "Alert[0x%x]=%d\n", code, on ? 1 : 0);
    lines += line;
  }
  return lines;
}

// Every entry that is not "Undefined" counts as defined, and 25 of the 65 entries are.
TEST(TapeAlertMessages, SixtyFiveTextsOfWhichTwentyFiveAreDefined) {
  ASSERT_EQ(std::size(tapealert_messages), 65u);
  size_t defined = 0;
  for (const char* text : tapealert_messages)
    if (std::strcmp(text, "Undefined") != 0) ++defined;
  EXPECT_EQ(defined, 25u);
  // Blanks, spacing and spelling as the drive reports have always shown them.
  EXPECT_STREQ(tapealert_messages[1], "         Read: Having problems reading (slowing down)");
  EXPECT_STREQ(tapealert_messages[8],
               "Not Data Grade: Replace cartridge with one  containing data grade tape");
  EXPECT_STREQ(tapealert_messages[20], "    Clean Now: The tape drive neads cleaning NOW");
  EXPECT_STREQ(tapealert_messages[22],
               "Cleaning Media:Cannot clean because cleaning cartridge used up, insert new "
               "cleaning cartridge to clean the drive");
  EXPECT_STREQ(tapealert_messages[43], "  Loader Door: Loader door is open, please close it");
  EXPECT_STREQ(tapealert_messages[64], "Undefined");
}

// The drive reports every flag, so each of the 63 lines appears, followed by a text with a closing
// period for each set flag only.
TEST(TapeAlert, FullPageFromTheEmulatedDriveWithTwoFlagsSet) {
  emu::DriveConfig config;
  config.tapeAlerts = {3, 20};
  testing::DriveBench bench(config);
  RequestTapeAlert(bench.run, bench.task());
  // Flag 64 has no place in the table and is skipped.
  EXPECT_EQ(bench.streams.Err(),
            AlertLines(1, 63, {3, 20}) +
                "TapeAlert[3]:   Hard Error: Uncorrectable read/write error.\n"
                "TapeAlert[20]:    Clean Now: The tape drive neads cleaning NOW.\n");
  EXPECT_EQ(bench.streams.Out(), "");
}

// Any nonzero value sets the flag. Lines follow page order, not code order, and flag 50 prints its
// "Undefined" text.
TEST(TapeAlert, SetFlagsWhateverTheirValue) {
  Report report = ReportOf(Page({{1, 0x01}, {50, 0x02}, {7, 0x00}}));
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.err,
            "Alert[0x1]=1\nAlert[0x32]=1\nAlert[0x7]=0\n"
            "TapeAlert[1]:         Read: Having problems reading (slowing down).\n"
            "TapeAlert[50]:Undefined.\n");
}

// A page length of 0 ends the run with status 1, even when parameter bytes follow the header. The
// note about it appears only in verbose mode.
TEST(TapeAlert, NoPageEndsTheRunWithStatus1) {
  Report quiet = ReportOf(Page({}, 0));
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, "");
  Report verbose = ReportOf(Page({{3, 1}}, 0), true);
  EXPECT_EQ(verbose.status, 1);
  EXPECT_EQ(verbose.err, "Tape Alert not supported by this drive.\n");
  EXPECT_EQ(verbose.out, "");
}

// Without verbose, the code-0 parameter ends the run silently and with status 0.
TEST(TapeAlert, ParameterCodeZeroStopsBeforeAnyFlagIsPrinted) {
  Report quiet = ReportOf(Page({{0, 0}, {3, 1}}));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
  // Flags read before it are not reported either.
  Report verbose = ReportOf(Page({{3, 1}, {0, 0}, {4, 1}}), true);
  EXPECT_EQ(verbose.err, "Alert[0x3]=1\n");
  EXPECT_EQ(verbose.out, "No Tape Alert Status to report\n");
}

TEST(TapeAlert, ReadsNoFurtherThanTheDataRangeWhateverThePageLengthClaims) {
  std::vector<Param> params;
  // Each parameter takes 5 bytes: a 4-byte header and one value byte.
  for (uint16_t code = 1; code <= 70; ++code) params.push_back({code, 1});
  Report report = ReportOf(Page(params, 0xffff));
  std::vector<int> all;
  for (int code = 1; code <= 63; ++code) all.push_back(code);
  // 64 parameters fit in the 324 bytes; the 64th is flag 64, which has no place.
  EXPECT_EQ(report.err.substr(0, AlertLines(1, 63, all).size()), AlertLines(1, 63, all));
  // 0x41 is code 65, the first parameter beyond the 324 bytes.
  EXPECT_EQ(report.err.find("Alert[0x41]"), std::string::npos);

  // A parameter whose length runs past the end is the last one read.
  Report longParam = ReportOf(Page({{5, 1, 255}, {6, 1, 255}, {7, 1}}, 0xffff));
  // Parameter 5 fills bytes 4 to 262. The header and value byte of parameter 6 fit at bytes 263 to
  // 267, but its 255 bytes run past 324, so parameter 7 is never reached.
  EXPECT_EQ(longParam.err,
            "Alert[0x5]=1\nAlert[0x6]=1\n"
            "TapeAlert[5]: Read Failure: Tape faulty or tape drive broken.\n"
            "TapeAlert[6]:Write Failure: Tape faulty or tape drive broken.\n");
  // A length of 0 has no value byte: the flag is not set.
  Report empty = ReportOf(Page({{9, 0, 0}, {10, 1}}));
  EXPECT_EQ(empty.err,
            "Alert[0x9]=0\nAlert[0xa]=1\n"
            "TapeAlert[10]:   No Removal: Cannot unload, initiator is preventing media removal.\n");
}

// Runs the program's command words against the emulated drive and records the commands it sends.
class TapeAlertCli : public testing::CliTest {};

TEST_F(TapeAlertCli, AlertWordReportsEveryFlag) {
  // With no flag set, every line reads 0 and no flag text follows.
  testing::ProcessResult result = Words({}, {"alert"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, AlertLines(1, 63, {}));
  // Exactly one command is sent: a LOG SENSE (opcode 4d) for page 2e.
  EXPECT_EQ(Trace(), Strings{"4d 00 2e 00 00 00 00 02 00 00 | 324"});

  // The emulator options set flags 1 and 50.
  testing::ProcessResult flags = Words({"--alert", "1", "--alert", "50"}, {"alert"});
  EXPECT_EQ(flags.err, AlertLines(1, 63, {1, 50}) +
                           "TapeAlert[1]:         Read: Having problems reading (slowing down).\n"
                           "TapeAlert[50]:Undefined.\n");

  // A page that claims far more parameters than the range holds.
  std::string hex = "2e00ffff";
  // Each parameter is 10 hex characters: its code, control 03, length 01 and value 01.
  for (int code = 1; code <= 100; ++code) {
    char param[16];
    std::snprintf(param, sizeof param, "%04x030101", code);
    hex += param;
  }
  // 2048 hex characters are 1024 bytes, and the header still claims 0xffff. Only the 324-byte
  // range is read.
  testing::ProcessResult claimed = Words({"--alert-page", hex.substr(0, 2048)}, {"alert"});
  EXPECT_EQ(claimed.status, 0);
  std::vector<int> all;
  for (int code = 1; code <= 63; ++code) all.push_back(code);
  EXPECT_EQ(claimed.err.substr(0, AlertLines(1, 63, all).size()), AlertLines(1, 63, all));
  // In this run not even flag 64's line appears.
  EXPECT_EQ(claimed.err.find("Alert[0x40]"), std::string::npos);

  // When the first LOG SENSE fails to execute, the run ends with status 1. In verbose mode the
  // step's banner, prefixed with "Request Tape Alert: ", comes before the note.
  testing::ProcessResult failed = Words({"--fail", "logsense:1:execute"}, {"-v", "alert"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "Request Tape Alert: *********** ERROR Executing Task ***********\n"
            "Tape Alert not supported by this drive.\n");
}

}  // namespace
}  // namespace reelpipe
