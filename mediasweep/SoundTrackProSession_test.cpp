#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "App.h"
#include "testing/MemoryTextStream.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

using List = ResultList;

std::string Url(const std::string& url) { return static_cast<char>(url.size()) + url; }

class SoundTrackProTest : public ::testing::Test {
 protected:
  List Scan(const std::string& bytes) {
    MemoryTextStream stream(bytes);
    stream.ReadAll();  // the scanner must rewind on its own
    return app.SoundTrackProSession(stream);
  }
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types};
};

TEST_F(SoundTrackProTest, TakesLengthPrefixedUrlsInDocumentOrder) {
  EXPECT_EQ(Scan("hdr" + Url("file:///Volumes/X/a.aif") + "\x01\x02" + Url("file:///V/b%20c.aif") +
                 Url("file:///Volumes/X/a.aif")),
            (List{"/Volumes/X/a.aif", "/V/b c.aif", "/Volumes/X/a.aif"}));
  EXPECT_TRUE(out.str().empty());
}

TEST_F(SoundTrackProTest, EighteenBytesIsTheShortestUrlTaken) {
  const std::string u18 = "file:///Volumes/ab";  // 18 bytes
  const std::string u17 = "file:///Volumes/a";   // 17 bytes
  EXPECT_EQ(Scan(Url(u18)), List{"/Volumes/ab"});
  EXPECT_EQ(Scan(Url(u17)), List{});
  // Passed over: the search resumes 7 + N bytes past the start of "file://", here 24.
  EXPECT_EQ(Scan(Url(u17) + "12345" + Url(u18)), List{});  // next one starts at 23
  EXPECT_EQ(Scan(Url(u17) + "123456" + Url(u18)), List{"/Volumes/ab"});
  EXPECT_EQ(Scan("\x01"
                 "file://" +
                 Url(u18)),
            List{"/Volumes/ab"});  // at 9, resume at 9
  EXPECT_EQ(Scan("\x02"
                 "file://" +
                 Url(u18)),
            List{});  // at 9, resume at 10
  EXPECT_EQ(Scan(std::string(1, '\0') + "file://" + Url(u18)), List{"/Volumes/ab"});
}

TEST_F(SoundTrackProTest, AFileSchemeAtTheFirstByteCountsAsLengthZero) {
  // No byte stands before it to hold a length: it is passed over, and the search goes on
  // 7 bytes on, as after a length byte 0.
  EXPECT_EQ(Scan("file:///Volumes/X/a.aif"), List{});
  EXPECT_EQ(Scan("file://" + Url("file:///Volumes/ab")), List{"/Volumes/ab"});
}

TEST_F(SoundTrackProTest, AnUnresolvableUrlEndsTheScanWithErr) {
  const std::string bad = "file:///Volumes/X/a b.aif";  // a space is no URL character
  EXPECT_EQ(Scan(Url(bad) + Url("file:///Volumes/X/a.aif")), List{"Err"});
  EXPECT_EQ(Scan(Url("file:///Volumes/X/a.aif") + Url("file:///Volumes/X/b.aif") + Url(bad) +
                 Url("file:///Volumes/X/c.aif")),
            (List{"/Volumes/X/a.aif", "/Volumes/X/b.aif", "Err"}));
  EXPECT_EQ(Scan(Url("file://server-without-path")), List{"Err"});
}

TEST_F(SoundTrackProTest, ALengthPastTheEndTakesTheRest) {
  EXPECT_EQ(Scan("\xFF"
                 "file:///Volumes/X/tail.aif"),
            List{"/Volumes/X/tail.aif"});
  EXPECT_EQ(Scan("\x30"
                 "file:///Volumes/X/tail.aif"),
            List{"/Volumes/X/tail.aif"});
  // Cut short, the URL no longer resolves.
  EXPECT_EQ(Scan("\x12"
                 "file://"),
            List{"Err"});
  for (const std::string& text : {std::string(), std::string("file://"),
                                  std::string("\x30"
                                              "file:/")})
    EXPECT_EQ(Scan(text), List{}) << text;
}

}  // namespace
}  // namespace mediasweep
