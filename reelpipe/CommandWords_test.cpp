// The chain of command words, as a user meets it: reelpipe-emu in command-word mode, with the
// drive's trace showing which command went out.
#include "CommandWords.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "testing/CliTest.h"

namespace reelpipe {
namespace {

using Result = testing::ProcessResult;
using Strings = std::vector<std::string>;

using CommandWordCli = testing::CliTest;

// Pins the first 18 links of the chain. MatchCommandWord returns the first word whose prefix
// matches, so reordering these would change which word an argument selects.
TEST(CommandWordTable, EighteenTapeWordsInTheirOrder) {
  auto words = CommandWords();
  // Checked before indexing so the loop never reads past the span; the changer words after these
  // 18 are checked by TheChangerWordsFollowHeader.
  ASSERT_GE(words.size(), 18u);
  const char* expected[] = {"rewind", "seod",   "setpartition", "erase", "lerase", "unltfs",
                            "load",   "rewoff", "unload",       "tell",  "alert",  "reten",
                            "setblk", "seek",   "fsf",          "bsf",   "wfm",    "header"};
  for (size_t i = 0; i < 18; ++i) {
    SCOPED_TRACE(words[i].word);
    EXPECT_STREQ(words[i].word, expected[i]);
    EXPECT_GE(words[i].prefix, 2u);
    // A prefix no longer than the word keeps strncasecmp comparing only the word's own characters,
    // and a minimum of 2 means no single letter selects a tape word.
    EXPECT_LE(words[i].prefix, std::strlen(words[i].word));
    // Only Required words print a missing text when no value follows, so each of them has one and
    // every other word leaves it null.
    EXPECT_EQ(words[i].operand == Operand::Required, words[i].missing != nullptr);
  }
}

// Which command an argument selects: the last command block the drive saw, or the usage text.
TEST_F(CommandWordCli, PrefixesSelectTheFirstWordThatMatches) {
  struct Case {
    Strings args;
    std::string lastCdb;  // "" when the run ends with the usage text
  };
  // The cases trace the first-match rule. "rew" is shorter than the 4 characters rewind and rewoff
  // need, and no other word starts with it, so it gives the usage text. "set" and "setpar" fail
  // setpartition's 7 characters and fall through to setblk's 3. "unl" and "unlo" miss both unltfs
  // (4) and unload (5). Characters past the prefix are ignored, so "rewindfoo" and "loader" still
  // match. The number after the bar equals the block's allocation length, as 0x0c is 12 for MODE
  // SELECT.
  const Case cases[] = {
      {{"REWIND"}, "01 00 00 00 00 00 | 0"},
      {{"Rewi"}, "01 00 00 00 00 00 | 0"},
      {{"rewindfoo"}, "01 00 00 00 00 00 | 0"},
      {{"rew"}, ""},
      {{"er"}, "19 00 00 00 00 00 | 0"},
      {{"erasefoo"}, "19 00 00 00 00 00 | 0"},
      {{"le"}, "19 01 00 00 00 00 | 0"},
      {{"lo"}, "1b 00 00 00 01 00 | 0"},
      {{"lock"}, "1b 00 00 00 01 00 | 0"},
      {{"loader"}, "1b 00 00 00 01 00 | 0"},
      {{"setpart", "1"}, "2b 02 00 00 00 00 00 00 01 00 | 0"},
      {{"set", "512"}, "15 10 00 00 0c 00 | 12"},
      {{"setp", "512"}, "15 10 00 00 0c 00 | 12"},
      {{"setpar", "512"}, "15 10 00 00 0c 00 | 12"},
      {{"see", "5"}, "2b 00 00 00 00 00 05 00 00 00 | 0"},
      {{"seod"}, "11 03 00 00 00 00 | 0"},
      {{"unl"}, ""},
      {{"unlo"}, ""},
      {{"unloa"}, "1b 00 00 00 00 00 | 0"},
      {{"rewoff"}, "1b 00 00 00 00 00 | 0"},
      {{"unlt"}, "04 00 00 00 00 00 | 0"},
      {{"tel"}, "34 00 00 00 00 00 00 00 00 00 | 20"},
      {{"ale"}, "4d 00 2e 00 00 00 00 02 00 00 | 324"},
      {{"ret"}, "1b 00 00 00 0a 00 | 0"},
      {{"wfm", "2"}, "10 00 00 00 02 00 | 0"},
      {{"hea"}, "08 00 00 10 00 00 | 4096"},
      {{"rewind", "foo"}, ""},
      {{"foo", "rewind"}, "01 00 00 00 00 00 | 0"},
      {{"-b", "64k"}, ""},
      {{"-b", "64k", "rewind"}, "01 00 00 00 00 00 | 0"},
      // The last word decides; a count given earlier does not matter then.
      {{"fsf", "99999999999", "rewind"}, "01 00 00 00 00 00 | 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Words runs reelpipe-emu in command-word mode with the first list as its own options; Trace
    // then reads which blocks reached the drive.
    Result result = Words({}, c.args);
    Strings trace = Trace();
    // A usage ending must also leave the drive untouched, so the trace is checked to be empty and
    // not just the status.
    if (c.lastCdb.empty()) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, testing::kUsageText);
      EXPECT_TRUE(trace.empty());
    } else {
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.back(), c.lastCdb);
    }
  }
}

// With no argument at all there is no word to match, so the run ends as an unmatched word does:
// usage text, status 1 and no block sent.
TEST_F(CommandWordCli, NoArgumentsGiveTheUsageText) {
  Result result = Words({}, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, testing::kUsageText);
  EXPECT_TRUE(Trace().empty());
}

// A bare prefix reaches the same word as the full one, so "set" and "setpar" report setblk's text.
// The message goes to standard output, with status 2 and no command sent.
TEST_F(CommandWordCli, RequiredOperandsMustBeThere) {
  const std::pair<Strings, std::string> cases[] = {
      {{"setblk"}, "Error: setblk size argument is not optional.\n"},
      {{"set"}, "Error: setblk size argument is not optional.\n"},
      {{"setpar"}, "Error: setblk size argument is not optional.\n"},
      {{"-v", "setpartition"}, "Error: setpartition value argument is not optional.\n"},
      {{"setpart"}, "Error: setpartition value argument is not optional.\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result result = Words({}, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, message);
    EXPECT_TRUE(Trace().empty());
  }
}

// The next argument is always taken as the count, even when it is a word or an option, and it is
// read as a decimal number: "rewind" gives 0 and " +7x" gives 7.
TEST_F(CommandWordCli, OptionalCountsAreConsumedWhateverTheyLookLike) {
  const std::pair<Strings, std::string> cases[] = {
      {{"fsf"}, "11 01 00 00 01 00 | 0"},
      {{"fsf", "3"}, "11 01 00 00 03 00 | 0"},
      {{"bsf", "2"}, "11 01 ff ff fe 00 | 0"},
      {{"fsf", "rewind"}, "11 01 00 00 00 00 | 0"},  // rewind is the count: 0
      {{"fsf", " +7x"}, "11 01 00 00 07 00 | 0"},
      {{"seek", "1000"}, "2b 00 00 00 00 03 e8 00 00 00 | 0"},
      {{"seek", "4294967295"}, "2b 00 00 ff ff ff ff 00 00 00 | 0"},
      {{"wfm", "0"}, "10 00 00 00 01 00 | 0"},
      {{"wfm", "-v"}, "10 00 00 00 01 00 | 0"},
  };
  // bsf 2 is sent as -2, ff ff fe in the 24-bit field; seek 1000 is 0x3e8; wfm 0 and wfm -v still
  // write one filemark, since a count below 1 writes one.
  for (const auto& [args, cdb] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Words({}, args);
    EXPECT_EQ(Trace(), Strings{cdb});
  }
}

// Sizes pass through getsize, so 64k becomes 65536. A -v before or after the word still makes the
// run verbose, unless it is consumed as the operand.
TEST_F(CommandWordCli, SizesThroughGetsizeAndVerboseAfterTheWord) {
  Result size = Words({}, {"-v", "setblk", "64k"});
  EXPECT_EQ(size.out, "\nTape Block Size set to 65536\n\n");  // then the end of -v
  // -v is taken as the size, so it is no option here.
  Result dash = Words({}, {"setblk", "-v"});
  // Without verbose nothing is printed, yet the same MODE SELECT block goes out as for a real
  // size.
  EXPECT_EQ(dash.out, "");
  EXPECT_EQ(Trace(), Strings{"15 10 00 00 0c 00 | 12"});

  Result verbose = Words({}, {"rewind", "-v"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_EQ(verbose.out, "Rewinding tape ... done.\n\n");
}

// The limits come from kCountFields through CheckCount, and the message prints the word, the text
// as given and the range. With a 24-bit field, 16m is 16777216, one above setblk's 16777215, and
// 4g is further past it.
TEST_F(CommandWordCli, CountsTooLargeForTheirFieldAreRefusedBeforeTheDriveIsTouched) {
  const std::pair<Strings, std::string> cases[] = {
      {{"fsf", "8388608"}, "fsf value 8388608 is out of range: it must be -8388608 to 8388607.\n"},
      {{"fsf", "99999999999"},
       "fsf value 99999999999 is out of range: it must be -8388608 to 8388607.\n"},
      {{"bsf", "8388609"}, "bsf value 8388609 is out of range: it must be -8388607 to 8388608.\n"},
      {{"seek", "-1"}, "seek value -1 is out of range: it must be 0 to 4294967295.\n"},
      {{"seek", "4294967296"},
       "seek value 4294967296 is out of range: it must be 0 to 4294967295.\n"},
      {{"wfm", "16777216"},
       "wfm value 16777216 is out of range: it must be -2147483648 to "
       "16777215.\n"},
      {{"setblk", "16m"}, "setblk value 16m is out of range: it must be 0 to 16777215.\n"},
      {{"setblk", "4g"}, "setblk value 4g is out of range: it must be 0 to 16777215.\n"},
      {{"setblk", "-1"}, "setblk value -1 is out of range: it must be 0 to 16777215.\n"},
      {{"setpartition", "256"}, "setpartition value 256 is out of range: it must be 0 to 255.\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result result = Words({}, args);
    EXPECT_EQ(result.status, 2);
    // Standard output stays empty and the trace has no block: the refusal comes before anything is
    // sent, and the status is 2.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, message);
    EXPECT_TRUE(Trace().empty());
  }
}

// display lists every emulated drive from --drives, here 2, and exits 192 without sending a block,
// so even setblk's out-of-range size is never checked.
TEST_F(CommandWordCli, DisplayListsTheDrivesAndCarriesOutNoCommand) {
  // The listing is made whatever command follows, and an operand it never sends goes unchecked.
  for (const Strings& args : {Strings{"display"}, Strings{"display", "rewind"},
                              Strings{"display", "setblk", "99999999"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result result = Words(
        {"--drives", "2", "--vendor", "ACME", "--product", "LTO-9", "--revision", "A1"}, args);
    EXPECT_EQ(result.out,
              "Available Tape Devices:\n"
              "  ntape0: ACME LTO-9 A1\n"
              "  ntape1: ACME LTO-9 A1\n");
    EXPECT_EQ(result.status, 192);  // no drive selected, as in writer mode
    EXPECT_TRUE(Trace().empty());
  }
}

// The identity comes from the drive's INQUIRY data, shaped by the --vendor and --product options
// of the emulator.
TEST_F(CommandWordCli, InquiryPrintsTheIdentityAndStatusOnlyWhenVerbose) {
  const Strings identity = {"--vendor", "ABC", "--product", "LTO"};
  Result inquiry = Words(identity, {"inquiry"});
  EXPECT_EQ(inquiry.status, 0);
  // The vendor loses its trailing blanks, the model keeps them.
  EXPECT_EQ(inquiry.out,
            "Vendor = ABC\n"
            "Model = LTO             \n"
            "Revision Level = 0100\n"
            "Serial = EMU000000\n");

  // A drive that refuses the inquiry has its sense recorded, and nothing is shown.
  Result refused = Words({"--check", "inquiry:1:5:0x24:0"}, {"inquiry"});
  // The injected check condition makes the run end with status 5, and no identity line is printed.
  EXPECT_EQ(refused.status, 5);
  EXPECT_EQ(refused.out, "");

  Result status = Words(identity, {"status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.out, "At BOT\nAt block 0\n");
  // status sends INQUIRY, TEST UNIT READY, MODE SENSE, REQUEST SENSE and READ POSITION in that
  // order; without -v only the position lines are printed.
  EXPECT_EQ(Trace(),
            Strings({"12 00 00 00 24 00 | 36", "00 00 00 00 00 00 | 0", "1a 00 0f 00 10 00 | 255",
                     "03 00 00 00 20 00 | 32", "34 00 00 00 00 00 00 00 00 00 | 20"}));

  // The prefix "stat" selects status, and -v adds the identity, the density and the block size,
  // the position lines, and a closing blank line.
  Result verbose = Words(identity, {"stat", "-v"});
  EXPECT_EQ(verbose.out,
            "Vendor = ABC\n"
            "Model = LTO             \n"
            "Revision Level = 0100\n"
            "Serial = EMU000000\n"
            "Density Code: 0x0 - default\n"
            "BlockSize: 0\n"
            "At BOT\n"
            "At block 0\n"
            "Currently at BOT\n"
            "\n");
}

// A drive or changer that answers BUSY or RESERVATION CONFLICT did nothing: whatever the word,
// the run says which command was not carried out and why, and does not end in 0.
TEST_F(CommandWordCli, ACommandTheDeviceDidNotCarryOutNeverEndsInSuccess) {
  struct Case {
    Strings args;
    std::string kind;
    std::string name;  // of the command in the line that says why
  };
  // Each tape word comes with the kind the --status option names and the command name its failure
  // line uses. Several words share a kind: load, rewoff, unload and reten all go through
  // loadunload.
  const Case tape[] = {
      {{"rewind"}, "rewind", "REWIND"},
      {{"seod"}, "space", "SPACE(6), end of data"},
      {{"setpartition", "1"}, "locate", "LOCATE(10), partition"},
      {{"erase"}, "erase", "ERASE(6), short"},
      {{"lerase"}, "erase", "ERASE(6), long"},
      {{"unltfs"}, "formatmedium", "FORMAT MEDIUM"},
      {{"load"}, "loadunload", "LOAD UNLOAD, load"},
      {{"rewoff"}, "loadunload", "LOAD UNLOAD, unload"},
      {{"unload"}, "loadunload", "LOAD UNLOAD, unload"},
      {{"tell"}, "readposition", "READ POSITION"},
      {{"alert"}, "logsense", "LOG SENSE, TapeAlert page"},
      {{"reten"}, "loadunload", "LOAD UNLOAD, retension"},
      {{"setblk", "0"}, "modeselect", "MODE SELECT(6)"},
      {{"seek", "5"}, "locate", "LOCATE(10), block"},
      {{"fsf"}, "space", "SPACE(6), filemarks"},
      {{"bsf"}, "space", "SPACE(6), filemarks"},
      {{"wfm"}, "filemark", "WRITE FILEMARKS(6)"},
      {{"header"}, "read", "READ(6)"},
      {{"inquiry"}, "inquiry", "INQUIRY"},
      {{"status"}, "inquiry", "INQUIRY"},
  };
  const Case changer[] = {
      {{"inventory"}, "readelementstatus", "READ ELEMENT STATUS, drives"},
      {{"mount", "1", "0"}, "movemedium", "MOVE MEDIUM"},
      {{"dismount", "0", "2"}, "movemedium", "MOVE MEDIUM"},
      {{"transfer", "1", "2"}, "movemedium", "MOVE MEDIUM"},
      {{"report"}, "readelementstatus", "READ ELEMENT STATUS, drives"},
      {{"initialize"}, "initializeelementstatus", "INITIALIZE ELEMENT STATUS"},
      {{"export", "1"}, "movemedium", "MOVE MEDIUM"},
      {{"import", "2"}, "movemedium", "MOVE MEDIUM"},
      // The port lock is a MOVE MEDIUM of the port to itself.
      {{"openport"}, "movemedium", "MOVE MEDIUM, port lock"},
  };
  // Each device status is given as the value passed to --status and as the text the failure line
  // shows.
  const std::pair<std::string, std::string> statuses[] = {{"0x08", "08h (BUSY)"},
                                                          {"0x18", "18h (RESERVATION CONFLICT)"}};
  // The lambda appends the two --status arguments, runs, then trims them again with resize, so the
  // next status starts from the caller's options alone.
  auto check = [&](const Case& c, Strings options) {
    for (const auto& [status, shown] : statuses) {
      SCOPED_TRACE(c.args[0] + " " + status);
      options.insert(options.end(), {"--status", c.kind + ":1+:" + status});
      Result result = Words(options, c.args);
      EXPECT_EQ(result.status, 2);
      const std::string why = c.name + " ended with task status " + shown + "\n";
      // The reason may appear on either stream, since a command's texts go where its failure
      // policy sends them, so both are searched together.
      EXPECT_NE((result.out + result.err).find(why), std::string::npos) << result.out << result.err;
      options.resize(options.size() - 2);
    }
  };
  for (const Case& c : tape) check(c, {});
  // Changer words need the --changer layout to have a library to address.
  for (const Case& c : changer) check(c, {"--changer", "0:2@1:24@4096:1@16"});
}

// Plain reelpipe keeps treating arguments as writer input: "abc" arrives on tape as one record of
// 3 bytes followed by a filemark.
TEST_F(CommandWordCli, ReelpipeItselfStaysInWriterMode) {
  // The same words only reset the block size there, and standard input goes to tape.
  Result result = Emu({}, {"rewind", "fsf", "3"}, "abc");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Tape(), Strings({"record 3", "filemark"}));
}

// The changer words sit right after header, at indexes 18 to 26, and the chain ends there, since
// the size must be exactly 27.
TEST(CommandWordTable, TheChangerWordsFollowHeader) {
  struct Row {
    const char* word;
    size_t prefix;
    int32_t code;
  };
  const Row expected[] = {{"inventory", 3, 18}, {"mount", 3, 19},  {"dismount", 4, 20},
                          {"transfer", 3, 21},  {"report", 3, 22}, {"initialize", 4, 23},
                          {"export", 3, 24},    {"import", 3, 25}, {"openport", 4, 26}};
  auto words = CommandWords();
  ASSERT_EQ(words.size(), 18u + std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CommandWord& word = words[18 + i];
    SCOPED_TRACE(word.word);
    EXPECT_STREQ(word.word, expected[i].word);
    EXPECT_EQ(word.prefix, expected[i].prefix);
    EXPECT_EQ(word.code, expected[i].code);
  }
}

// Every prefix of a word of the tape chain, and the arguments of its edge cases, select what
// they did before the changer's words were added; each changer word is reachable by its own.
TEST(CommandWordTable, TheChangerWordsChangeNothingTheTapeChainSelects) {
  auto words = CommandWords();
  const std::span<const CommandWord> tape = words.first(18);
  // tapeOnly repeats MatchCommandWord over the first 18 words only, giving what the chain selects
  // without the changer words.
  auto tapeOnly = [&](const std::string& argument) -> const CommandWord* {
    for (const CommandWord& word : tape)
      if (strncasecmp(argument.c_str(), word.word, word.prefix) == 0) return &word;
    return nullptr;
  };
  // Hand-picked arguments cover the usage cases above and the first letters of changer words, such
  // as "re" and "dis", which must still select what the tape chain alone selects.
  Strings arguments = {"rew", "unl", "unlo", "foo", "-b", "64k", "-v", "d",  "i", "in", "im",
                       "e",   "ex",  "m",    "mo",  "t",  "tr",  "o",  "op", "r", "re", "dis"};
  for (const CommandWord& word : tape)
    for (size_t n = 1; n <= std::strlen(word.word); ++n) arguments.emplace_back(word.word, n);
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(MatchCommandWord(argument.c_str()), tapeOnly(argument));
  }
  // Each changer word must be selected from its prefix length up to its full spelling, and one
  // character fewer must not select it.
  for (const CommandWord& word : words.subspan(18)) {
    for (size_t n = word.prefix; n <= std::strlen(word.word); ++n) {
      const std::string argument(word.word, n);
      EXPECT_EQ(MatchCommandWord(argument.c_str()), &word) << argument;
    }
    EXPECT_NE(MatchCommandWord(std::string(word.word, word.prefix - 1).c_str()), &word);
  }
}

// A library of two drives at 1 and 2, 24 slots from 4096 and a port at 16, with a tape in
// slot 1, one in the port and one in drive 0 that came from slot 5.
TEST_F(CommandWordCli, ChangerWordsSelectTheirMovesWithTheirOperands) {
  const Strings library = {"--changer", "0:2@1:24@4096:1@16", "--cartridge",
                           "4096:A",    "--cartridge",        "16:P",
                           "--image",   Path("image")};
  struct Case {
    Strings args;
    std::string lastCdb;
    int status = 0;
  };
  // Addresses trace as follows. Slot n is 4096 + n - 1, so slot 1 is 0x1000 and slot 5 is 0x1004.
  // Drive n is 1 + n, so drive 1 is 0x0002. The port is 0x0010. "mount x 1" reads x as 0, giving
  // 0x0fff below the first slot, and -1 gives 0x0ffe. For 99999999999 the last block is the
  // changer's MODE SENSE, so the operand is refused after that sense but before any MOVE MEDIUM.
  const Case cases[] = {
      {{"MOUNT", "1", "1"}, "a5 00 00 00 10 00 00 02 00 00 00 00 | 0"},
      {{"mou", "2", "1"}, "a5 00 00 00 10 01 00 02 00 00 00 00 | 0", 5},  // an empty slot
      // Operands are consumed whatever they look like; a word without a number leaves 0.
      {{"mount", "1", "-v"}, "a5 00 00 00 10 00 00 01 00 00 00 00 | 0", 5},
      {{"mount", "x", "1"}, "a5 00 00 00 0f ff 00 02 00 00 00 00 | 0", 5},
      // Below the first slot the changer refuses; beyond 32 bits the check does.
      {{"mount", "-1", "1"}, "a5 00 00 00 0f fe 00 02 00 00 00 00 | 0", 5},
      {{"mount", "99999999999", "1"}, "1a 00 1d 00 88 00 | 136", 2},
      {{"dism", "0"}, "a5 00 00 00 00 01 10 04 00 00 00 00 | 0"},
      {{"dismount", "0", "3"}, "a5 00 00 00 00 01 10 02 00 00 00 00 | 0"},
      {{"tra", "1", "2"}, "a5 00 00 00 10 00 10 01 00 00 00 00 | 0"},
      {{"exp", "1"}, "a5 00 00 00 10 00 00 10 00 00 00 00 | 0", 5},  // the port is full
      {{"imp", "2"}, "a5 00 00 00 00 10 10 01 00 00 00 00 | 0"},
      {{"import", "1", "3"}, "a5 00 00 00 00 10 10 02 00 00 00 00 | 0"},
      {{"open"}, "a5 00 00 00 00 10 00 10 00 00 00 40 | 0"},
      {{"init"}, "07 00 00 00 00 00 | 0"},
      {{"inv"}, "b8 12 10 00 00 18 00 08 00 00 00 00 | 524288"},
      {{"rep"}, "b8 12 10 00 00 18 00 08 00 00 00 00 | 524288"},
      {{"mount", "1", "1", "foo"}, ""},  // an argument that is no word after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The image is removed so each case starts from a fresh library. The mount of slot 5 into
    // drive 0 then fills that drive, which is why "dism 0" with no slot moves the cartridge back
    // to 0x1004, slot 5.
    std::filesystem::remove(Path("image"));
    Strings setup = library;
    setup.insert(setup.end(), {"--cartridge", "4100:D"});
    ASSERT_EQ(Words(setup, {"mount", "5", "0"}).status, 0);
    Result result = Words(library, c.args);
    // A trailing non-word ends in the usage text with status 1; every other case has its expected
    // status, 0 unless the changer refuses the move.
    EXPECT_EQ(result.status, c.lastCdb.empty() ? 1 : c.status) << result.out << result.err;
    const Strings trace = Trace();
    if (c.lastCdb.empty()) {
      EXPECT_EQ(result.out, testing::kUsageText);
    } else {
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.back(), c.lastCdb);
    }
  }
}

// Each message is built from the word and the operand's name in the table, such as "from slot" for
// transfer; the status is 2 and no block is sent.
TEST_F(CommandWordCli, ChangerWordsWithoutTheirRequiredOperands) {
  const std::pair<Strings, std::string> cases[] = {
      {{"mount"}, "Error: mount slot argument is not optional.\n"},
      {{"mount", "1"}, "Error: mount drive argument is not optional.\n"},
      {{"dismount"}, "Error: dismount drive argument is not optional.\n"},
      {{"transfer"}, "Error: transfer from slot argument is not optional.\n"},
      {{"-v", "tra", "1"}, "Error: transfer to slot argument is not optional.\n"},
      {{"export"}, "Error: export slot argument is not optional.\n"},
      {{"import"}, "Error: import slot argument is not optional.\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result result = Words({"--changer", "0:2@1:24@4096:1@16"}, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, message);
    EXPECT_TRUE(Trace().empty());
  }
}

}  // namespace
}  // namespace reelpipe
