/*
 * Table tests for App's path helpers. Extension and dirname are called directly on strings. URL
 * conversion is reached through FCPX_Project, which gives one list entry for each input line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "App.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

struct PathCase {
  std::string text;
  std::string expected;
};

class PathHelpersTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  test::FakeFileTypes types;
  // As in mediasweep-call, the third argument 3 is a final-release stage, so the run prints no
  // diagnostic lines.
  App app{out, types, 3};
};

TEST_F(PathHelpersTest, ExtensionIsEverythingAfterTheLastDotEvenAcrossFolders) {
  const PathCase cases[] = {
      {"/Volumes/Media/show.fcp", "fcp"},
      {"/Volumes/Media/show.final.fcpxml", "fcpxml"},
      {"/Vol.1/proj", "1/proj"},
      {"/Volumes/Media/README", ""},
      {"/Volumes/Media/name.", ""},
      {".als", "als"},
      {"", ""},
      {"a.FCP", "FCP"},
  };
  // The search runs from the end, so "show.final.fcpxml" gives "fcpxml". "name." gives the empty
  // text after its dot, and a name without a dot gives "" too.
  for (const PathCase& c : cases) EXPECT_EQ(app.Extension(c.text), c.expected) << c.text;
}

TEST_F(PathHelpersTest, DirnameIsThePartBeforeTheLastSlash) {
  const PathCase cases[] = {
      {"/a/b/c.x", "/a/b"}, {"/a/b/", "/a/b"}, {"c.x", ""}, {"/c.x", ""},
      {"//x", "/"},         {"/", ""},         {"", ""},    {"a\\\\b/c", "a\\\\b"},
  };
  // A trailing slash counts as the last slash, so "/a/b/" gives "/a/b". In "//x" the last slash is
  // at index 1, which leaves "/".
  for (const PathCase& c : cases) EXPECT_EQ(app.dirname(c.text), c.expected) << c.text;
}

// URLToPath is reached through the project reader, which hands it each line whole.
TEST_F(PathHelpersTest, UrlToPathDecodesEscapesAndRefusesWhatAUrlCannotHold) {
  const PathCase cases[] = {
      {"file:///Volumes/My%20Disk/clip.mov", "/Volumes/My Disk/clip.mov"},
      {"file://localhost/Users/me/a.mov", "/Users/me/a.mov"},
      {"file:///Users/me/folder/", "/Users/me/folder"},
      {"file:///a b.mov", ""},
      {"file:///a%2", ""},
      {"file:x/y", ""},
      {"file:///a%FF", ""},
      {"/plain/path", "/plain/path"},
  };
  for (const PathCase& c : cases) {
    // Each case is one line with no line feed, so the list must hold exactly one entry. A URL that
    // cannot be converted becomes an empty entry.
    ResultList list = app.FCPX_Project(c.text);
    ASSERT_EQ(list.size(), 1u) << c.text;
    EXPECT_EQ(list[0], c.expected) << c.text;
  }
}

}  // namespace
}  // namespace mediasweep
