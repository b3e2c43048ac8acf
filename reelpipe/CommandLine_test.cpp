/*
 * Checks getsize and SizeValue against tables of inputs, and checks the argument loop through
 * Parse. Parse runs ReadArguments on a fresh RunState with its streams captured, turns a thrown
 * FatalExit into its status, and copies out the fields under test. A status of -1 means the loop
 * ran to the end. The block-size cases expect the writer-mode branch, so they rely on the run
 * state's default mttype being nonzero.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FatalExit.h"
#include "RunState.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

TEST(GetSize, SuffixesBasesAndWrapping) {
  // "1.5m" stops at '.', and "64kfoo" ignores the text after the k. " -2k" keeps its sign because
  // strtol skips leading space and reads the minus.
  const std::pair<const char*, int32_t> cases[] = {
      {"131072", 131072}, {"128k", 131072}, {"128K", 131072},  {"1m", 1048576},
      {"1M", 1048576},    {"0x10k", 16384}, {"010", 8},        {"1.5m", 1},
      {"k", 0},           {"foo", 0},       {"2g", INT32_MIN}, {"4g", 0},
      {"1G", 1073741824}, {" -2k", -2048},  {"64kfoo", 65536}, {"", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(getsize(text), value) << text;
}

TEST(SizeValue, SameSuffixesWithoutWrappingSaturatedAtTheLimits) {
  // Unlike getsize, 2g and 4G keep their full value here. The last three cases saturate, two
  // through the multiplication and one through ERANGE.
  const std::pair<const char*, int64_t> cases[] = {
      {"128k", 131072},
      {"0x10K", 16384},
      {"2g", 2147483648},
      {"4G", 4294967296},
      {" -2m", -2097152},
      {"foo", 0},
      {"9007199254740992k", INT64_MAX},
      {"-9007199254740993k", INT64_MIN},
      {"99999999999999999999", INT64_MAX},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(SizeValue(text), value) << text;
}

struct Parsed {
  int32_t blockSize = 0;
  bool verbose = false;
  bool display = false;
  std::string device;
  int status = -1;  // -1: the loop finished
  std::string out;
};

Parsed Parse(std::vector<std::string> words) {
  testing::CapturedStreams streams;
  RunState run;
  run.out = streams.out();
  run.err = streams.err();
  // The program path goes in as argv[0], which ReadArguments skips. It is inserted before the
  // pointers are taken, so no later insert can move the strings they point to.
  words.insert(words.begin(), "/usr/local/bin/reelpipe");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  Parsed parsed;
  try {
    ReadArguments(run, static_cast<int>(argv.size()), argv.data());
  } catch (const FatalExit& fatal) {
    // A thrown FatalExit skips the rest of the loop, so the fields copied below show the state at
    // that point.
    parsed.status = fatal.status;
  }
  parsed.blockSize = run.blockSize;
  parsed.verbose = run.verbose;
  parsed.display = run.display;
  parsed.device = run.device;
  parsed.out = streams.Out();
  return parsed;
}

TEST(ReadArguments, BlockSizeAndItsReset) {
  // "start", "STAT", "inq" and "Disp" each match a keyword by prefix, so none of them resets the
  // size. "in" and "dis" are too short, fall to writer mode and do reset it.
  const std::pair<std::vector<std::string>, int32_t> cases[] = {
      {{}, 10240},
      {{"-b", "64k", "foo"}, 10240},
      {{"foo", "-b", "64k"}, 65536},
      {{"-b", "64k", "-v"}, 65536},
      {{"-b", "64k", "display"}, 65536},
      {{"-B", "1m"}, 1048576},
      {{"-bX", "2k"}, 2048},
      {{"-b", "64k", "in"}, 10240},
      {{"-b", "64k", "dis"}, 10240},
      {{"-b", "64k", "start", "STAT", "inq", "Disp"}, 65536},
      {{"-b", "-v"}, 0},  // the value is always the next argument
  };
  for (const auto& [words, size] : cases) {
    Parsed parsed = Parse(words);
    EXPECT_EQ(parsed.status, -1);
    EXPECT_EQ(parsed.blockSize, size) << ::testing::PrintToString(words);
  }
}

TEST(ReadArguments, FlagsAndDevice) {
  Parsed parsed = Parse({"-verbose", "-F", "ntape1", "disp"});
  EXPECT_TRUE(parsed.verbose);
  EXPECT_TRUE(parsed.display);
  EXPECT_EQ(parsed.device, "ntape1");
  // -fX counts as -f, so the following -v is taken as the device and never sets verbosity.
  EXPECT_EQ(Parse({"-fX", "-v"}).device, "-v");
  EXPECT_FALSE(Parse({"-fX", "-v"}).verbose);
  EXPECT_FALSE(Parse({"status"}).display);
  EXPECT_EQ(Parse({}).device, "ntape0");
}

TEST(ReadArguments, UsageVersionAndMissingValuesEndTheLoop) {
  for (const char* help : {"-h", "-H", "-help", "-hx"}) {
    Parsed parsed = Parse({help});
    EXPECT_EQ(parsed.status, 0) << help;
    EXPECT_EQ(parsed.out.rfind("reelpipe [-V] [-v] [-f dev] [-b blocksize]\n", 0), 0u) << help;
  }
  Parsed usage = Parse({"-f", "ntape3", "-h"});
  EXPECT_NE(usage.out.find("  -f dev - device to access - (ntape3 is default)\n"),
            std::string::npos);

  for (const char* version : {"-V", "-Vx", "-Verbose"}) {
    Parsed parsed = Parse({version});
    EXPECT_EQ(parsed.status, 0) << version;
    EXPECT_EQ(parsed.out,
              "reelpipe for Apple's OS X - release 20.0\nCopyright (c) the reelpipe authors.\n");
  }

  Parsed noDevice = Parse({"-v", "-f"});
  EXPECT_EQ(noDevice.status, 2);
  EXPECT_EQ(noDevice.out, "-f requires device argument (ntape0, ntape1, ...)\n");
  Parsed noSize = Parse({"-B"});
  EXPECT_EQ(noSize.status, 2);
  EXPECT_EQ(noSize.out, "-b flag requires a buffer size value.\n");
}

TEST(BaseName, LastComponent) {
  EXPECT_STREQ(BaseName("/usr/local/bin/reelpipe"), "reelpipe");
  EXPECT_STREQ(BaseName("reelpipe"), "reelpipe");
}

}  // namespace
}  // namespace reelpipe
