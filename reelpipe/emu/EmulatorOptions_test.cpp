/*
 * Tests ParseEmulatorOptions through a helper that builds a real argv with a program name in
 * front, then checks the parsed values, the index where reelpipe's own arguments begin, the exact
 * message for each bad word, a changer layout with cartridges, and that the usage text names every
 * option. Every case parses its own fresh argv, so cases share nothing but what the parser itself
 * might keep between calls.
 */
#include "emu/EmulatorOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reelpipe::emu {
namespace {

struct Parsed {
  std::string fault;
  EmulatorOptions options;
};

// The words are taken by value so the char pointers in argv point into this copy, which lives
// until ParseEmulatorOptions returns; argv[0] is "reelpipe-emu", so every index the parser reports
// counts it.
Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "reelpipe-emu");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  Parsed parsed;
  parsed.fault = ParseEmulatorOptions(static_cast<int>(argv.size()), argv.data(), parsed.options);
  return parsed;
}

// Traced with the program name at 0: "--trace" is at 7 and takes the "--" at 8 as its value, the
// "--" at 9 ends the options, and "-v" at 10 is reelpipe's first argument, so the trailing
// "--drives" is never parsed. With no "--" at all, as in {"--busy"}, firstProgramArg is 2, the
// argc of that two-word argv.
TEST(EmulatorOptions, ValuesSeparateOrAfterAnEqualsSignAndTheProgramArgumentsAfterTwoDashes) {
  Parsed parsed = Parse({"--drives", "3", "--density=0x58", "--write-protect", "--check",
                         "write:2:0xd:0:2", "--trace", "--", "--", "-v", "--drives"});
  ASSERT_EQ(parsed.fault, "");
  EXPECT_EQ(parsed.options.drives, 3);
  EXPECT_EQ(parsed.options.config.density, 0x58);
  EXPECT_TRUE(parsed.options.config.writeProtect);
  ASSERT_EQ(parsed.options.config.checks.size(), 1u);
  EXPECT_EQ(parsed.options.config.checks[0].range.first, 2u);
  EXPECT_EQ(parsed.options.trace, "--");          // a value is always the next word
  EXPECT_EQ(parsed.options.firstProgramArg, 10);  // "-v"

  // Parsing twice in one process starts afresh.
  EXPECT_EQ(Parse({"--busy"}).options.firstProgramArg, 2);
  EXPECT_TRUE(Parse({"--help"}).options.help);
}

// Each message must match exactly. From the cases: a word before "--" that is no option is
// unknown, even a plain one like "extra"; alert flags run only from 1 to 64; "0:2@1:24@65520" puts
// 24 slots at 65520 to 65543, past 65535; "2@15" puts drives at 15 and 16, where the port at 16
// already is; transport 1 lands on the first drive.
TEST(EmulatorOptions, FaultsNameTheWordAtFault) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--frobnicate", "--"}, "unknown option --frobnicate"},
      {{"--drive", "2", "--"}, "unknown option --drive"},  // no abbreviations
      {{"-v", "--"}, "unknown option -v"},
      {{"ntape0"}, "unknown option ntape0"},
      {{"--busy", "extra", "--", "-v"}, "unknown option extra"},
      {{"--drives"}, "--drives needs a value"},
      {{"--drives", "101"}, "bad --drives value"},
      {{"--block-length", "0x1000000"}, "bad --block-length value"},
      {{"--capacity", "-1"}, "bad --capacity value"},
      {{"--fail", "write:0:cdb"}, "bad --fail value: write:0:cdb"},
      {{"--partitions", "3"}, "bad --partitions value"},
      {{"--alert", "65"}, "bad --alert value"},
      {{"--alert", "0"}, "bad --alert value"},
      {{"--alert-page", "2e0"}, "bad --alert-page value"},
      {{"--alert-page", "2g"}, "bad --alert-page value"},
      {{"--serial", ""}, "bad --serial value"},
      {{"--status", "write:1:0x100"}, "bad --status value: write:1:0x100"},
      {{"--changer", "0:2@1:24@4096"}, "bad --changer value: 0:2@1:24@4096"},
      {{"--changer", "0:2@1:24:1@16"}, "bad --changer value: 0:2@1:24:1@16"},
      {{"--changer", "0:2@1:0x10000@4096:1@16"}, "bad --changer value: 0:2@1:0x10000@4096:1@16"},
      {{"--changer", "0:2@1:24@65520:1@16"}, "bad changer: the slots go beyond 65535"},
      {{"--changer", "0:2@15:24@4096:1@16"}, "bad changer: the drives and the ports overlap"},
      {{"--changer", "1:2@1:24@4096:1@16"}, "bad changer: the transport and the drives overlap"},
      {{"--cartridge", "4096"}, "--cartridge and --no-access need --changer"},
      {{"--changer", "0:2@1:24@4096:1@16", "--cartridge", "0"},
       "bad changer: no drive, slot or port at 0 for a cartridge"},
      {{"--changer", "0:2@1:24@4096:1@16", "--cartridge", "16", "--cartridge", "0x10:B"},
       "bad changer: two cartridges in 16"},
      {{"--changer", "0:2@1:24@4096:1@16", "--cartridge", "16:TWO WORDS"},
       "bad changer: a volume tag with a blank or unprintable character"},
      {{"--changer", "0:2@1:24@4096:1@16", "--cartridge", "x:A"}, "bad --cartridge value: x:A"},
      {{"--changer", "0:2@1:24@4096:1@16", "--no-access", "3"},
       "bad changer: no drive, slot or port at 3"},
  };
  // The first word is streamed on failure to tell the cases apart.
  for (const auto& [words, fault] : cases) EXPECT_EQ(Parse(words).fault, fault) << words[0];
}

// The layout reads transport 0, then 2 drives from element 1, 24 slots from 0x1000 (4096), and 1
// port at 16; hex is accepted here too. A cartridge given with no ":TAG", as at element 2, gets an
// empty tag.
TEST(EmulatorOptions, ChangerLayoutCartridgesAndInaccessibleElements) {
  Parsed parsed = Parse({"--changer", "0:2@1:24@0x1000:1@16", "--cartridge", "4096:TAPE01L6",
                         "--cartridge", "2", "--no-access", "16", "--"});
  ASSERT_EQ(parsed.fault, "");
  const ChangerConfig& changer = parsed.options.config.changer;
  EXPECT_TRUE(changer.present);
  EXPECT_EQ(changer.transport, 0);
  EXPECT_EQ(changer.drives, 2);
  EXPECT_EQ(changer.firstDrive, 1);
  EXPECT_EQ(changer.slots, 24);
  EXPECT_EQ(changer.firstSlot, 4096);
  EXPECT_EQ(changer.ports, 1);
  EXPECT_EQ(changer.firstPort, 16);
  ASSERT_EQ(changer.tapes.size(), 2u);
  EXPECT_EQ(changer.tapes[0].element, 4096);
  EXPECT_EQ(changer.tapes[0].tag, "TAPE01L6");
  EXPECT_EQ(changer.tapes[1].tag, "");
  EXPECT_EQ(changer.noAccess, std::vector<uint16_t>({16}));
}

TEST(EmulatorOptions, HelpListsEveryOption) {
  const std::string usage = kEmulatorUsage;
  for (const char* name :
       {"drives",        "vendor",   "product",       "revision", "block-length", "density",
        "write-protect", "capacity", "early-warning", "busy",     "check",        "fail",
        "trace",         "tape",     "data",          "help",     "unloaded",     "partitions",
        "serial",        "alert",    "alert-page",    "status",   "image",        "changer",
        "cartridge",     "no-access"}) {
    // The trailing space makes each name match whole, so "alert" is not found inside "alert-page".
    EXPECT_NE(usage.find(std::string("  --") + name + " "), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace reelpipe::emu
