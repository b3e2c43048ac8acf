/*
 * Tests App::LiveSession on in-memory bytes built from the two pass markers and length-prefixed
 * paths, and App::LiveSessionOld through the call fixture. LiveSession results are compared as a
 * sorted list with repeats dropped, including truncated records and markers inside paths. The old
 * reader is checked by the listing text it prints.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "App.h"
#include "testing/CallFixture.h"
#include "testing/MemoryTextStream.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

const std::string A("\xFC\x00\x02\x00", 4);  // pass A marker
const std::string B("\x11\x00\x02\x00", 4);  // pass B marker

// One length byte comes before the path, so the paths in these tests stay under 256 bytes.
std::string Record(const std::string& marker, const std::string& path) {
  return marker + static_cast<char>(path.size()) + path;
}

class LiveSessionTest : public ::testing::Test {
 protected:
  ResultList Scan(const std::string& bytes) {
    MemoryTextStream stream(bytes);
    stream.ReadAll();  // the scanner must rewind on its own
    return app.LiveSession(stream);
  }
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types};
};

using List = ResultList;

TEST_F(LiveSessionTest, ReadsLengthPrefixedColonPaths) {
  EXPECT_EQ(Scan(A + "\x05"
                     "a:b:c"),
            List{"/Volumes/a/b/c"});
  EXPECT_EQ(Scan("junk" + Record(A, "Disk:Users:me:Loop.aif") + "tail"),
            List{"/Volumes/Disk/Users/me/Loop.aif"});
  // The length 6 counts the 00 bytes, which HFSToPath then drops.
  EXPECT_EQ(Scan(B + std::string("\x06\x00"
                                 "a\x00:\x00"
                                 "b",
                                 7)),
            List{"/Volumes/a/b"});
  EXPECT_EQ(Scan(Record(A, "a/b:c")), List{"/Volumes/a/b/c"});
  // Lengths above 127 are unsigned.
  const std::string longName(200, 'x');
  EXPECT_EQ(Scan(Record(A, "V:" + longName)), List{"/Volumes/V/" + longName});
  EXPECT_TRUE(out.str().empty());
}

TEST_F(LiveSessionTest, SortsAndDropsRepeatsAcrossBothPasses) {
  EXPECT_EQ(Scan(Record(A, "b") + Record(A, "a") + Record(A, "b")),
            (List{"/Volumes/a", "/Volumes/b"}));
  // The same path under both markers gives one entry, while "V:x" and "V:X" stay apart and sort by
  // byte value, with uppercase first.
  EXPECT_EQ(Scan(Record(B, "V:x") + Record(A, "V:x") + Record(B, "V:X")),
            (List{"/Volumes/V/X", "/Volumes/V/x"}));  // byte order, letter case counts
}

TEST_F(LiveSessionTest, ResumesAfterThePath) {
  // The pass's own marker inside a path is skipped; the other pass finds its marker there.
  EXPECT_EQ(Scan(Record(A, "p" + Record(A, "inner"))),
            List{"/Volumes/p" + std::string("\xFC\x02\x05") + "inner"});
  // Pass A takes the whole outer value as one entry, with its 00 bytes dropped. Pass B then finds
  // its own marker inside that value and reads "q" as a second entry.
  EXPECT_EQ(Scan(Record(A, "p" + Record(B, "q"))), (List{"/Volumes/p\x11\x02\x01q", "/Volumes/q"}));
  // Length 0: the entry "/Volumes/" and the search goes on at m + 5.
  EXPECT_EQ(Scan(A + '\0' + Record(A, "next")), (List{"/Volumes/", "/Volumes/next"}));
}

// A marker at the very end reads as length 0, and a length past the end takes whatever bytes
// remain, so each case still yields an entry.
TEST_F(LiveSessionTest, TruncatedRecordsAreCutAtTheEnd) {
  EXPECT_EQ(Scan("xx" + A), List{"/Volumes/"});    // marker ends the file
  EXPECT_EQ(Scan(A + "\x01"), List{"/Volumes/"});  // length, but no path byte
  EXPECT_EQ(Scan(A + "\xFF"
                     "V:short"),
            List{"/Volumes/V/short"});
  // "/Volumes/V/a" comes first because uppercase V sorts before lowercase b.
  EXPECT_EQ(Scan(Record(B, "b") + A +
                 "\x09"
                 "V:a"),
            (List{"/Volumes/V/a", "/Volumes/b"}));
  EXPECT_EQ(Scan(std::string("\xFC\x00\x02", 3)), List{});  // a partial marker is none
}

// Colon text alone is not a record; only a marker starts one.
TEST_F(LiveSessionTest, NoMarkerGivesAnEmptyList) {
  EXPECT_EQ(Scan(""), List{});
  EXPECT_EQ(Scan("Disk:Users:me:Loop.aif"), List{});
}

// The strings-pipeline reader, which no dispatch rule selects, runs through mediasweep-call.
using LiveSessionOldCall = test::CallFixture;
using test::StringsOf;

// Lines keep their output order and their repeats. In the three-byte case, a line is kept only if
// its first colon has at least three bytes before it and its second field, up to the next colon or
// the line end, has three or more.
TEST_F(LiveSessionOldCall, ListsColonPathLinesInOutputOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string listing;
  };
  const Case cases[] = {
      {"one path", StringsOf({"Disk:Users:me:Loop.aif"}), "/Volumes/Disk/Users/me/Loop.aif\n"},
      {"length prefix", StringsOf({"%Disk:Users:me:Music:Projects:Loop.aif"}),
       "/Volumes/Disk/Users/me/Music/Projects/Loop.aif\n"},
      {"slash inside a name", StringsOf({"a/b:cde:f"}), "/Volumes/a\\/b/cde/f\n"},
      {"first two fields of three bytes or more",
       StringsOf({"ab:cdef", "abc:de", "abc::xyz", ":abcd", "abcd:", "abc:def", "Disk:Users"}),
       "/Volumes/abc/def\n/Volumes/Disk/Users\n"},
      {"repeats kept", StringsOf({"Disk:b.aif", "Disk:a.aif", "Disk:b.aif"}),
       "/Volumes/Disk/b.aif\n/Volumes/Disk/a.aif\n/Volumes/Disk/b.aif\n"},
      {"no colon", StringsOf({"plain text"}), ""},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(List("LiveSessionOld", c.bytes), c.listing) << c.name;

  ExpectPipelineReaderListsNothingForFilesItCannotRead("LiveSessionOld");
}

TEST_F(LiveSessionOldCall, TakesAnyPathLiterally) {
  ExpectPipelineReaderTakesAnyNameLiterally("LiveSessionOld");
}

}  // namespace
}  // namespace mediasweep
