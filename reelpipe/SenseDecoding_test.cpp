/*
 * Tests the sense decoding functions against a table of cases. The cases cover key naming, the
 * optional codes prefix, the ASC 40h and 4Dh lines, the value 99 for 00h/01h, and masking of the
 * flags above the key. Other tests check the sense key name array, the ASC/ASCQ table's order,
 * count and shared texts, and a set of spellings that must stay as they are. Printed output is
 * captured in a temporary file.
 */
#include "SenseDecoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "RunState.h"
#include "SenseKeyNames.h"
#include "SenseTable.h"

namespace reelpipe {
namespace {

// Byte 2 carries filemark, EOM and ILI flags above the key and byte 0 a response code; only the
// key's four bits, ASC and ASCQ may count.
SenseData MakeSense(uint8_t byte2, uint8_t asc, uint8_t ascq) {
  SenseData sense{};
  // Every byte the decoder must ignore is non-zero, so reading any of them would change the line
  // or the value.
  sense.fill(0xA5);
  sense[0] = 0x70;
  sense[2] = byte2;
  sense[12] = asc;
  sense[13] = ascq;
  return sense;
}

class SenseDecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    run_.out = out_;
  }
  void TearDown() override { std::fclose(out_); }
  // What was printed since the last call.
  std::string Printed() {
    std::fflush(out_);
    std::fseek(out_, seen_, SEEK_SET);
    std::string text;
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    seen_ = std::ftell(out_);
    std::fseek(out_, 0, SEEK_END);
    return text;
  }
  FILE* out_ = nullptr;
  long seen_ = 0;
  RunState run_;
};

struct Case {
  const char* what;
  uint8_t byte2;
  uint8_t asc;
  uint8_t ascq;
  bool withCodes;
  const char* line;
  int value;
};

// Each case gives the expected SenseString line and PrintSenseString value. In "diagnostic
// component with codes", ASC 40h replaces the whole line, codes prefix included. An unlisted pair
// keeps the trailing ", ". 40h/00h has a row of its own, so the table wins over the component
// branch. Key 0 with 00h/02h gives 0, while 00h/01h gives 99.
const Case kCases[] = {
    {"listed pair", 0x03, 0x11, 0x00, false, "Medium Error, Unrecovered read error", 3},
    {"listed pair with codes", 0x03, 0x11, 0x00, true,
     "Key: $03, ASC: $11, ASCQ: $00  Medium Error, Unrecovered read error", 3},
    {"filemark with key 0", 0x00, 0x00, 0x01, false, "No Sense, Filemark detected", 99},
    {"filemark outranks key", 0x03, 0x00, 0x01, false, "Medium Error, Filemark detected", 99},
    {"flags above the key ignored", 0xE5, 0x24, 0x00, false,
     "Illegal Request, Invalid field in CDB", 5},
    {"end of medium warning", 0x40, 0x00, 0x02, false, "No Sense, End of partition/medium detected",
     0},
    {"unlisted pair", 0x02, 0x3B, 0x10, false, "Device Not Ready, ", 2},
    {"unlisted pair with codes", 0x02, 0x3B, 0x10, true,
     "Key: $02, ASC: $3b, ASCQ: $10  Device Not Ready, ", 2},
    {"diagnostic component", 0x04, 0x40, 0x81, false, "Diagnostic failure on component $81", 4},
    {"diagnostic component with codes", 0x04, 0x40, 0x81, true,
     "Diagnostic failure on component $81", 4},
    {"RAM failure is listed", 0x04, 0x40, 0x00, false, "Hardware Error, RAM failure", 4},
    {"queue tag", 0x0B, 0x4D, 0x05, false, "Tagged overlapped commands, queue tag = $05", 11},
    {"queue tag with codes", 0x0B, 0x4D, 0xAB, true, "Tagged overlapped commands, queue tag = $ab",
     11},
    {"key 15", 0x0F, 0x29, 0x01, false, "Unknown Sense Code, Power on occured", 15},
    {"key 15 with codes", 0x0F, 0xBF, 0x00, true,
     "Key: $0f, ASC: $bf, ASCQ: $00  Unknown Sense Code, Loss of streaming", 15},
    {"high ASC B9h", 0x0B, 0xB9, 0x00, false, "Aborted Command, Play operation aborted", 11},
    {"high ASC BFh", 0x03, 0xBF, 0x00, false, "Medium Error, Loss of streaming", 3},
    {"high ASCQ FFh", 0x01, 0x5D, 0xFF, false,
     "Recovered Error, Failure prediction threshold exceeded (FALSE)", 1},
    {"changer error at 01h/00h", 0x04, 0x01, 0x00, false,
     "Hardware Error, Mechanical positioning or changer error", 4},
    {"changer error at 15h/01h", 0x04, 0x15, 0x01, false,
     "Hardware Error, Mechanical positioning or changer error", 4},
    {"changer error at 3Bh/16h", 0x04, 0x3B, 0x16, false,
     "Hardware Error, Mechanical positioning or changer error", 4},
    {"volume overflow", 0x0D, 0x00, 0x02, false,
     "Volume Overflow, End of partition/medium detected", 13},
};

TEST_F(SenseDecodingTest, DecodesLinePrintsOnlyWhenVerboseWithNonzeroKeyAndReturnsValue) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const SenseData sense = MakeSense(c.byte2, c.asc, c.ascq);
    EXPECT_EQ(SenseString(sense, c.withCodes), c.line);

    run_.verbose = true;
    EXPECT_EQ(PrintSenseString(run_, sense, c.withCodes), c.value);
    const bool keyIsZero = (c.byte2 & 0x0F) == 0;
    // A key of 0 prints nothing, even under verbose.
    EXPECT_EQ(Printed(), keyIsZero ? std::string() : std::string(c.line) + "\n");

    run_.verbose = false;
    EXPECT_EQ(PrintSenseString(run_, sense, c.withCodes), c.value);
    EXPECT_EQ(Printed(), "");
  }
}

TEST_F(SenseDecodingTest, EveryKeyHasItsNameAndTheLastHasNone) {
  // Fifteen rows only; key 15 takes kUnknownSenseKeyName instead.
  ASSERT_EQ(std::size(sense_key_names), 15u);
  std::set<std::string> names;
  for (int key = 0; key < 16; ++key) {
    SCOPED_TRACE(key);
    const std::string name = key < 15 ? sense_key_names[key] : kUnknownSenseKeyName;
    if (key < 15) {
      EXPECT_FALSE(name.empty());
      EXPECT_TRUE(names.insert(name).second) << "names are unique";
    }
    // Only the key's four bits count, whatever flags sit above them.
    EXPECT_EQ(SenseString(MakeSense(static_cast<uint8_t>(0x30 | key), 0x7F, 0x7F), false),
              name + ", ");
    // 7Fh/7Fh is not 00h/01h, so the value is the bare key, from 0 up to 15.
    EXPECT_EQ(PrintSenseString(run_, MakeSense(static_cast<uint8_t>(key), 0x7F, 0x7F), false), key);
  }
  EXPECT_STREQ(sense_key_names[0], "No Sense");
  EXPECT_STREQ(sense_key_names[12], "Equal (now obsolete)");
  EXPECT_STREQ(sense_key_names[14], "Miscompare");
  EXPECT_STREQ(kUnknownSenseKeyName, "Unknown Sense Code");
}

TEST(SenseTableTest, HoldsEveryPairOnceInOrderWithOneSharedText) {
  // 394 rows but 392 distinct texts: one text used three times accounts for the two extra rows.
  ASSERT_EQ(kAscAscqMessages, 394);
  std::map<std::string, int> uses;
  for (int i = 0; i < kAscAscqMessages; ++i) {
    const AscAscqMessage& m = asc_ascq_messages[i];
    SCOPED_TRACE(i);
    ASSERT_NE(m.text, nullptr);
    EXPECT_FALSE(std::string(m.text).empty());
    if (i > 0) {
      const AscAscqMessage& p = asc_ascq_messages[i - 1];
      // The pair packs into one number, 3Bh/16h becoming 0x3B16. Strictly increasing also rules
      // out duplicate pairs.
      EXPECT_LT((p.asc << 8) | p.ascq, (m.asc << 8) | m.ascq) << "rows must ascend for the lookup";
    }
    // Compares pointers, so the lookup must return the row's own text.
    EXPECT_EQ(AscAscqText(m.asc, m.ascq), m.text);
    ++uses[m.text];
  }
  EXPECT_EQ(uses.size(), 392u);
  std::set<std::string> shared;
  for (const auto& [text, n] : uses) {
    if (n > 1) shared.insert(text + " x" + std::to_string(n));
  }
  EXPECT_EQ(shared, std::set<std::string>{"Mechanical positioning or changer error x3"});
}

TEST(SenseTableTest, UnlistedPairsHaveNoText) {
  // These include pairs under ASC 40h and 4Dh. SenseString reaches its own branches for those only
  // when the table has no row.
  const std::pair<uint8_t, uint8_t> unlisted[] = {{0x00, 0x07}, {0x3B, 0x10}, {0x40, 0x01},
                                                  {0x4D, 0x00}, {0x0D, 0x00}, {0x73, 0x07},
                                                  {0xB9, 0x01}, {0xC0, 0x00}, {0xFF, 0xFF}};
  for (const auto& [asc, ascq] : unlisted) {
    EXPECT_EQ(AscAscqText(asc, ascq), nullptr) << std::hex << int(asc) << "/" << int(ascq);
  }
}

// These texts are printed as they always were; a tidied spelling would break anyone matching on
// them.
TEST(SenseTableTest, KeepsTheLongstandingSpellings) {
  // Unlike the pointer check above, EXPECT_STREQ compares the characters themselves.
  const struct {
    uint8_t asc, ascq;
    const char* text;
  } kept[] = {
      {0x29, 0x01, "Power on occured"},
      {0x2F, 0x00, "Commands cleared by anther initiator"},
      {0x46, 0x00, "Unseccessful soft reset"},
      {0x17, 0x09, "Recivered data without ECC, data rewritten"},
      {0x47, 0x00, "SCSI Parity error"},
      {0x3A, 0x00, "No tape inserted"},
      {0x08, 0x03, "Logical unit communication CRC error (Ultra-DMA/32)"},
  };
  for (const auto& k : kept) {
    const char* text = AscAscqText(k.asc, k.ascq);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, k.text);
  }
}

}  // namespace
}  // namespace reelpipe
