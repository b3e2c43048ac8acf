/*
 * Tests the Logic Pro 8 and Pro Tools readers, which give the same result: the session's parent
 * folder as a shell path, split at line feeds.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "App.h"
#include "platform/Failure.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

class EnclosingFolderReadersTest : public ::testing::Test {
 protected:
  ResultList Both(const std::string& file) {
    std::optional<FileItem> item = FileItem::FromPosixPath(file);
    EXPECT_TRUE(item.has_value());
    ResultList logic = app.LogicPro8Session(*item);
    EXPECT_EQ(app.ProToolsSession(*item), logic);
    return logic;
  }
  test::TempDir dir;
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types, 3};
};

TEST_F(EnclosingFolderReadersTest, GivesTheParentFolderAsOneShellWord) {
  EXPECT_EQ(Both(dir.Write("Songs/Demo.logic", "")), (ResultList{dir.Path() + "/Songs"}));
  EXPECT_EQ(Both(dir.Write("My Songs/Demo.ptf", "")),
            (ResultList{"'" + dir.Path() + "/My Songs'"}));
  // A single quote inside the quoted word is closed, escaped and reopened.
  EXPECT_EQ(Both(dir.Write("it's/Demo.ptf", "")), (ResultList{"'" + dir.Path() + "/it'\\''s'"}));
}

TEST_F(EnclosingFolderReadersTest, NeverReadsTheFile) {
  // The file need not exist, since only its path is used.
  EXPECT_EQ(Both(dir.Path() + "/absent.logic"), (ResultList{dir.Path()}));
}

TEST_F(EnclosingFolderReadersTest, ALineFeedInTheFolderSplitsTheEntry) {
  // The quoted path holds a line feed, so it comes back as two entries.
  EXPECT_EQ(Both(dir.Write("a\nb/s.ptf", "")), (ResultList{"'" + dir.Path() + "/a", "b'"}));
}

TEST_F(EnclosingFolderReadersTest, AFileInTheRootGivesTheRoot) {
  EXPECT_EQ(Both("/session.ptf"), (ResultList{"/"}));
}

TEST_F(EnclosingFolderReadersTest, TheRootItselfHasNoFolderAndFails) {
  std::optional<FileItem> root = FileItem::FromPosixPath("/");
  ASSERT_TRUE(root.has_value());
  // The root has no parent, so both readers throw NilObjectFailure.
  EXPECT_THROW(app.LogicPro8Session(*root), NilObjectFailure);
  EXPECT_THROW(app.ProToolsSession(*root), NilObjectFailure);
}

}  // namespace
}  // namespace mediasweep
