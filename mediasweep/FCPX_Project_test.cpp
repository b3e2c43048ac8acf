/*
 * Tests FCPX_Project on literal command output: one entry for each non-empty line, in input order,
 * with URLToPath's result taken as it is.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "App.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

class FCPXProjectTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types, 3};
};

TEST_F(FCPXProjectTest, EachNonEmptyLineIsOneEntryInOrderWithRepeatsKept) {
  EXPECT_EQ(app.FCPX_Project("file:///b.mov\n\nfile:///a.mov\nfile:///b.mov\n"),
            (ResultList{"/b.mov", "/a.mov", "/b.mov"}));
}

// A line URLToPath cannot read still yields an entry, the empty string, so entries keep lining up
// with input lines.
TEST_F(FCPXProjectTest, ABadLineKeepsItsPlaceAsAnEmptyEntry) {
  EXPECT_EQ(app.FCPX_Project("file:///a.mov\nnot a url\nfile:///c.mov"),
            (ResultList{"/a.mov", "", "/c.mov"}));
}

TEST_F(FCPXProjectTest, TheWholeLineIsTheUrlAndOnlyLineFeedEndsIt) {
  // A CR is no URL character, so a CR LF line gives an empty entry.
  EXPECT_EQ(app.FCPX_Project("file:///a.mov\r\n"), (ResultList{""}));
  // Only the part before "?" becomes the path, so the later "file:" inside the same line yields no
  // second entry.
  EXPECT_EQ(app.FCPX_Project("file:///a.mov?rfile:x"), (ResultList{"/a.mov"}));
}

TEST_F(FCPXProjectTest, NoNonEmptyLineGivesNoEntry) {
  EXPECT_TRUE(app.FCPX_Project("").empty());
  // Empty lines are dropped before conversion, so text made only of line feeds gives no entry at
  // all.
  EXPECT_TRUE(app.FCPX_Project("\n\n").empty());
}

}  // namespace
}  // namespace mediasweep
