/*
 * Tests the four readers of FinalCutProSession.cpp. FinalCutProSession is called directly on a
 * MemoryTextStream; the other three run through CallFixture's List, which returns their entries as
 * text with one line per entry. Inputs are built byte by byte with Bytes, Record, FixedRecord and
 * the marker constants. Each table case carries a name, printed when that case fails.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "App.h"
#include "testing/CallFixture.h"
#include "testing/MemoryTextStream.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  // Each int is cut down to one char, so values from 0 to 0xFF each give exactly one byte.
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A path record: the marker, the length byte, the path.
std::string Record(const std::string& path) {
  // The length is one byte, so a path must stay under 256 bytes for its size to fit.
  return Bytes({0x00, 0x12, 0x00, static_cast<int>(path.size())}) + path;
}

struct ScanCase {
  const char* name;
  std::string bytes;
  ResultList expected;
};

class FinalCutProSessionTest : public ::testing::Test {
 protected:
  // Builds a fresh stream for every call, so cases never share read state.
  ResultList Scan(const std::string& bytes) {
    MemoryTextStream stream(bytes);
    return app.FinalCutProSession(stream);
  }
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types, 3};
};

TEST_F(FinalCutProSessionTest, PathRecords) {
  const std::string nul(1, '\0');
  // Trace of "rejected hit then a record inside it". The marker at 0 has length byte 0 and then
  // 0x12 where "/" must stand, so it is rejected and the search resumes at 3. There, bytes 00 12
  // 00 form a marker whose length byte 5 covers "/abcd". Trace of "marker starting on the last
  // path byte". The first path is 2F 61 62 00, giving /ab once the NUL is dropped. The search
  // resumes on that 00, which begins the next marker, so /cd is found.
  const ScanCase cases[] = {
      {"one record", Record("/Disk/a.mov"), {"/Volumes/Disk/a.mov"}},
      {"empty path", Bytes({0, 0x12, 0, 0, '/'}), {"/Volumes"}},
      {"rejected hit then a record inside it",
       Bytes({0, 0x12, 0, 0, 0x12, 0, 5}) + "/abcd",
       {"/Volumes/abcd"}},
      {"search resumes right after a rejected marker",
       Record("/Disk/ab.mov") + Bytes({0, 0x12, 0, 1, 'x'}) + Record("/cd"),
       {"/Volumes/Disk/ab.mov", "/Volumes/cd"}},
      {"NUL bytes removed", Bytes({0, 0x12, 0, 6}) + "/Di" + nul + "sk", {"/Volumes/Disk"}},
      {"length beyond the end", Bytes({0, 0x12, 0, 0xFF}) + "/a", {"/Volumes/a"}},
      {"marker with no room for a path", "xx" + Bytes({0, 0x12, 0, 0x2F}), {}},
      {"marker starting on the last path byte",
       Bytes({0, 0x12, 0, 4, 0x2F, 0x61, 0x62, 0, 0x12, 0, 3, 0x2F, 0x63, 0x64}),
       {"/Volumes/ab", "/Volumes/cd"}},
      {"marker inside an accepted path is skipped",
       Record(std::string("/p") + Bytes({0, 0x12, 0, 2}) + "/q"),
       {std::string("/Volumes/p") + Bytes({0x12, 2}) + "/q"}},
      {"sorted and repeats removed",
       Record("/b") + Record("/a") + Record("/b"),
       {"/Volumes/a", "/Volumes/b"}},
      {"byte order, letter case kept apart",
       Record("/b") + Record("/B") + Record("/\xC3\xA9") + Record("/a"),
       {"/Volumes/B", "/Volumes/a", "/Volumes/b", "/Volumes/\xC3\xA9"}},
      {"no colon conversion and no separator added", Record("/Disk:x//y"), {"/Volumes/Disk:x//y"}},
      {"no marker", "plain text without records", {}},
      {"empty text", "", {}},
  };
  // "length beyond the end" keeps only the two bytes present. "no room for a path" has its length
  // byte as the last byte of the text, so no value byte follows.
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.bytes), c.expected) << c.name;
}

TEST_F(FinalCutProSessionTest, ExcludeRendersDropsEveryRenderEntryBeforeRepeatsGo) {
  const std::string bytes = Record("/B/c.mv") + Record("/A/Render Files/r1.mov") +
                            Record("/A/Render Files/r1.mov") + Record("/B/c.mv");
  // Without the option, the repeat of each path disappears and both paths stay.
  EXPECT_EQ(Scan(bytes), (ResultList{"/Volumes/A/Render Files/r1.mov", "/Volumes/B/c.mv"}));
  app.ExcludeRenders = true;
  // With ExcludeRenders set, every entry containing "Render Files" goes, including both copies of
  // the repeated one.
  EXPECT_EQ(Scan(bytes), (ResultList{"/Volumes/B/c.mv"}));
  // The test is exact: other spellings stay.
  EXPECT_EQ(Scan(Record("/A/render files/r.mov")), (ResultList{"/Volumes/A/render files/r.mov"}));
}

TEST_F(FinalCutProSessionTest, ReadsFromTheFirstByteWhereverTheStreamStands) {
  MemoryTextStream stream(Record("/x"));
  // Reads the stream to its end first; the reader still sees the whole file, because ReadWhole
  // starts from the first byte.
  stream.ReadAll();
  EXPECT_EQ(app.FinalCutProSession(stream), (ResultList{"/Volumes/x"}));
}

TEST_F(FinalCutProSessionTest, ManyRecordsScanInLinearTime) {
  // Large enough that a quadratic scan would take far longer than the test's run.
  std::string bytes;
  // 200000 records over 50000 names, each followed by 40 "z" bytes that hold no marker, so repeats
  // must be merged to reach 50000 entries.
  const int records = 200000;
  for (int i = 0; i < records; ++i) {
    bytes += Record("/Media/clip" + std::to_string(i % 50000) + ".mov");
    bytes += std::string(40, 'z');
  }
  ResultList list = Scan(bytes);
  ASSERT_EQ(list.size(), 50000u);
  // "/Volumes/Media/clip0.mov" is first because "0" sorts below every other digit that follows
  // "clip".
  EXPECT_EQ(list.front(), "/Volumes/Media/clip0.mov");
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

// The readers that no dispatch rule selects run through mediasweep-call, one list line per entry.
using Fcp7Call = test::CallFixture;

// An empty list gives empty text, matching what List returns when a reader lists nothing.
std::string Lines(const ResultList& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\n";
  return text;
}

// The same bytes as the reader's two fixed markers, kept in test order as pass 1 and pass 2.
const std::string kFixed1("\x00\x00\x85\xED\x00\x02\x00", 7);
const std::string kFixed2("\x00\x00\x19\xA5\x00\x02\x00", 7);

std::string FixedRecord(const std::string& marker, const std::string& text) {
  // The length byte is text.size() cut to one char, so text must stay under 256 bytes.
  return marker + static_cast<char>(text.size()) + text;
}

TEST_F(Fcp7Call, FixedMarkerRecords) {
  const std::string nul(1, '\0');
  // Trace of "marker in the last four path bytes". The marker is at 0 and the length is 8, so the
  // value runs from 8 to 15 and includes the next marker's first four bytes. The search resumes at
  // 0 + 4 + 8 = 12, exactly where that marker begins. Trace of "marker overlapping a record of
  // length 0". Resuming at 0 + 4 + 0 = 4 reaches the full marker that begins at 6, inside the
  // first record's eight bytes.
  const ScanCase cases[] = {
      {"one record", FixedRecord(kFixed1, "Disk:a:b.mov"), {"/Volumes/Disk/a/b.mov"}},
      {"sorted across both passes",
       FixedRecord(kFixed2, "B:c") + FixedRecord(kFixed1, "A:c"),
       {"/Volumes/A/c", "/Volumes/B/c"}},
      {"length 0", FixedRecord(kFixed1, ""), {"/Volumes/"}},
      {"NUL bytes removed", kFixed1 + "\x09" + "Di" + nul + "sk:a:b", {"/Volumes/Disk/a/b"}},
      {"colons at the edges, slashes kept",
       FixedRecord(kFixed1, ":a") + FixedRecord(kFixed1, "a:") + FixedRecord(kFixed2, "a/b:c"),
       {"/Volumes//a", "/Volumes/a/", "/Volumes/a/b/c"}},
      {"render files removed without -r",
       FixedRecord(kFixed1, "X:Render Files:r.mov") + FixedRecord(kFixed1, "Y:z"),
       {"/Volumes/Y/z"}},
      {"one entry for a path after either marker",
       FixedRecord(kFixed1, "A:b") + FixedRecord(kFixed2, "A:b") + FixedRecord(kFixed1, "A:b"),
       {"/Volumes/A/b"}},
      {"marker without a length byte", "xx" + kFixed2, {"/Volumes/"}},
      {"length past the end", kFixed1 + "\xC8" + "A:b", {"/Volumes/A/b"}},
      // The search goes on at m + 4 + L: a marker among the path's last four bytes is found...
      {"marker in the last four path bytes",
       kFixed1 + "\x08" + "ab:c" + kFixed1 + "\x03" + "x:y",
       {"/Volumes/ab/c\x85\xED", "/Volumes/x/y"}},
      // ...one that begins earlier is not, though the other pass finds its own marker there.
      {"marker earlier in the path",
       FixedRecord(kFixed1, "p" + FixedRecord(kFixed1, "q:r") + "zzzz") +
           FixedRecord(kFixed1, "s" + FixedRecord(kFixed2, "t:u")),
       {"/Volumes/p\x85\xED\x02\x03q/rzzzz", "/Volumes/s\x19\xA5\x02\x03t/u", "/Volumes/t/u"}},
      // After a record of length 0 the search goes on inside its first eight bytes.
      {"marker overlapping a record of length 0",
       kFixed1 + nul + kFixed1.substr(2) + "\x03" + "a:b",
       {"/Volumes/", "/Volumes/a/b"}},
      {"no marker", "Disk:a:b.mov", {}},
      {"empty file", "", {}},
  };
  for (const ScanCase& c : cases)
    EXPECT_EQ(List("FinalCutProSession1", c.bytes), Lines(c.expected)) << c.name;
}

// Start and end markers of the six passes; passes 2 and 3 share theirs, as do the ends of 1 and 6.
const std::string kStart1("\x00\x02\x00\x7F", 4), kEnd1("\x00\x00\x0E\x00", 4);
const std::string kStart2("\x00\x02\x00\x76", 4), kEnd2("\x00\x0E\x00\x24", 4);
const std::string kStart4("\x00\x02\x00\x60", 4), kEnd4("\x00\x0E\x00\x2A", 4);
const std::string kStart5("\x00\x02\x00\x66", 4), kEnd5("\x00\x0E\x00\x34", 4);
const std::string kStart6("\x00\x02\x00\x6D", 4), kEnd6 = kEnd1;

TEST_F(Fcp7Call, SixMarkerRecords) {
  const std::string nul(1, '\0');
  // Each pass scans the whole file from the start, so entries come in pass order. Within a pass
  // they follow file order, with no sorting and no merging of repeats.
  const ScanCase cases[] = {
      {"one record", kStart1 + "Disk:Folder:clip.mov" + kEnd1, {"/Volumes/Disk/Folder/clip.mov"}},
      {"the second pair is read twice", kStart2 + "A:b" + kEnd2, {"/Volumes/A/b", "/Volumes/A/b"}},
      {"pass order, not file order",
       kStart6 + "f:6" + kEnd6 + kStart5 + "e:5" + kEnd5 + kStart4 + "d:4" + kEnd4 + kStart2 +
           "b:2" + kEnd2 + kStart1 + "a:1" + kEnd1,
       {"/Volumes/a/1", "/Volumes/b/2", "/Volumes/b/2", "/Volumes/d/4", "/Volumes/e/5",
        "/Volumes/f/6"}},
      {"repeats kept, nothing sorted",
       kStart1 + "b" + kEnd1 + kStart1 + "a" + kEnd1 + kStart1 + "b" + kEnd1,
       {"/Volumes/b", "/Volumes/a", "/Volumes/b"}},
      {"start marker right before its end", kStart1 + kEnd1, {"/Volumes/"}},
      {"colons at the edges",
       kStart1 + ":a" + kEnd1 + kStart1 + "a:" + kEnd1,
       {"/Volumes//a", "/Volumes/a/"}},
      {"NUL bytes removed, other bytes kept",
       kStart1 + "Di" + nul + "sk:a" + kEnd1 + kStart1 + "\xC3\xA9:\xFF" + kEnd1,
       {"/Volumes/Disk/a", "/Volumes/\xC3\xA9/\xFF"}},
      {"a second start marker is part of the text",
       kStart1 + "x" + kStart1 + "y" + kEnd1,
       {"/Volumes/x\x02\x7Fy"}},
      // The search goes on after the end marker, so a start marker sharing its last byte is missed.
      {"start marker inside the end marker",
       kStart1 + "a" + kEnd1 + std::string("\x02\x00\x7F", 3) + "b" + kEnd1,
       {"/Volumes/a"}},
      {"a start marker without an end ends its pass only",
       kStart4 + "d:1" + kEnd4 + kStart4 + "d:2" + kStart5 + "e" + kEnd5,
       {"/Volumes/d/1", "/Volumes/e"}},
      {"start marker at the very end", "xx" + kStart1, {}},
      {"no start marker", "Disk:a" + kEnd1, {}},
      {"empty file", "", {}},
  };
  // "start marker inside the end marker": the end marker's last byte 00 together with 02 00 7F
  // would form a start marker. The search resumes past the end marker, so it is missed. "without
  // an end": pass 4 stops at its second start marker, which has no matching end after it, yet pass
  // 5 still finds its own record.
  for (const ScanCase& c : cases)
    EXPECT_EQ(List("FinalCutProSessionBad", c.bytes), Lines(c.expected)) << c.name;

  const std::string render = kStart1 + "X:Render Files:r.mov" + kEnd1;
  // Even with -r given, this reader keeps render entries, since it applies no render filter.
  EXPECT_EQ(List("FinalCutProSessionBad", render, {"-r"}), "/Volumes/X/Render Files/r.mov\n");
}

TEST_F(Fcp7Call, StringsPipelineLines) {
  using test::StringsOf;
  // "time codes": only an 11-byte line with exactly three colons is treated as one. "100:00:00:00"
  // is 12 bytes long and "a:b:c:de" has three colons in 8 bytes, so both are kept as paths.
  // ":lead" and "trail:" have nothing on one side of the first colon.
  const ScanCase cases[] = {
      {"one path", StringsOf({"Disk:Users:me:a.mov"}), {"/Volumes/Disk/Users/me/a.mov"}},
      {"repeats kept in output order",
       StringsOf({"x:y:z", "b:c:d", "x:y:z"}),
       {"/Volumes/x/y/z", "/Volumes/b/c/d", "/Volumes/x/y/z"}},
      {"no path before or after the first colon, time codes",
       StringsOf({"01:00:00:00", ":lead", "trail:", "100:00:00:00", "a:b:c:de"}),
       {"/Volumes/100/00/00/00", "/Volumes/a/b/c/de"}},
      {"length prefix",
       StringsOf({"&Media Disk:Projects:Clips:clip 1/2.mov"}),
       {"/Volumes/Media Disk/Projects/Clips/clip 1\\/2.mov"}},
      {"two colons in a row never reach the reader",
       StringsOf({"A:b::c", "A:b:c"}),
       {"/Volumes/A/b/c"}},
      {"no colon", StringsOf({"plain text", "more text"}), {}},
      {"00 bytes end a string",
       StringsOf({"Disk:a.mov"}) + "\x01\x02" + StringsOf({"V:b.mov"}),
       {"/Volumes/Disk/a.mov", "/Volumes/V/b.mov"}},
      {"empty file", "", {}},
  };
  // In "length prefix" the expected entry shows the leading byte gone and the slash inside a name
  // written as a backslash followed by a slash.
  for (const ScanCase& c : cases)
    EXPECT_EQ(List("FinalCutProSessionNew", c.bytes), Lines(c.expected)) << c.name;

  // Checks, through the shared fixture helper, that files the pipeline cannot read give an empty
  // list rather than stopping the run.
  ExpectPipelineReaderListsNothingForFilesItCannotRead("FinalCutProSessionNew");
}

TEST_F(Fcp7Call, StringsPipelineTakesAnyPathLiterally) {
  ExpectPipelineReaderTakesAnyNameLiterally("FinalCutProSessionNew");
}

}  // namespace
}  // namespace mediasweep
