/*
 * Tests App::FCPX_Bundle against real folders on disk. Each test lays out folders, links and files
 * under a temporary folder, then calls Read, which sets IncludeReferencedFiles and returns the
 * list. The layout must be complete before Read, because the reader runs find on the disk as it
 * stands at that moment. Link targets made by Media lie outside the library. That way a path in a
 * result can only come from following a link, never from the search reaching the target itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "App.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using List = ResultList;

class FCPX_BundleTest : public ::testing::Test {
 protected:
  // Every test starts with an empty library folder directly inside the temporary folder; Plain
  // relies on it being there.
  FCPX_BundleTest() { library = tmp.MakeFolder("My Library.fcpbundle"); }

  // Writes a one-byte file under media/ in the temporary folder and returns its path. Tests
  // compare that path with tmp.Path() + "/media/...".
  std::string Media(const std::string& name) { return tmp.Write("media/" + name, "x"); }
  // A symbolic link at a path below the library.
  void Link(const std::string& target, const std::string& at) {
    fs::path link = fs::path(library) / at;
    fs::create_directories(link.parent_path());
    // The target is stored as given, so a relative target resolves against the link's own folder,
    // not against the working directory.
    fs::create_symlink(target, link);
  }
  void Plain(const std::string& at) {
    // Goes through tmp.Write with the library's folder name, which holds only because the library
    // sits directly in tmp.
    tmp.Write(fs::path(library).filename().string() + "/" + at, "x");
  }

  List Read(const std::string& path, bool all = true) {
    // Set on every call, because the app keeps the option between calls within one test.
    app.IncludeReferencedFiles = all;
    return app.FCPX_Bundle(path);
  }

  TempDir tmp;
  std::string library;
  std::ostringstream out;
  test::FakeFileTypes types;
  // Declared after out and types because App is built from references to them, and members are
  // built in declaration order.
  App app{out, types};
};

TEST_F(FCPX_BundleTest, WithoutTheOptionTheLibraryItselfIsTheResult) {
  Link(Media("a.mov"), "Event/Original Media/a.mov");
  Plain("Event/Original Media/b.mov");
  // With the option off no search runs and nothing is checked, so even a path that does not exist
  // comes back unchanged.
  EXPECT_EQ(Read(library, false), List{library});
  EXPECT_EQ(Read("no/such/library", false), List{"no/such/library"});
}

TEST_F(FCPX_BundleTest, ListsLinkTargetsInEntryOrder) {
  const std::string a = Media("a.mov"), b = Media("b.mov"), c = Media("c.mov");
  Link(b, "Event/Original Media/1.mov");
  Link(a, "Event/Original Media/2.mov");
  Plain("Event/Original Media/3.mov");
  // "sub" is a folder entry, not a link, so it is passed over, and the search does not look inside
  // it because it is not named Original Media.
  Link(c, "Event/Original Media/sub/4.mov");  // below a subfolder: not looked at
  // The order b, a follows the entries 1.mov and 2.mov, not the targets' names. The plain file
  // 3.mov is not a link, so it is skipped.
  EXPECT_EQ(Read(library), (List{b, a}));
  EXPECT_TRUE(out.str().empty());
}

TEST_F(FCPX_BundleTest, FoldersWithFewerThanTwoEntriesArePassedOver) {
  Link(Media("a.mov"), "E1/Original Media/a.mov");
  fs::create_directories(fs::path(library) / "E2/Original Media");
  // E1 holds one entry and E2 none, so both fall below the two-entry minimum and the library path
  // alone comes back.
  EXPECT_EQ(Read(library), List{library});
  Plain("E1/Original Media/other");
  // The plain file adds no entry of its own but brings E1's count to two, so its link is now read.
  EXPECT_EQ(Read(library), List{tmp.Path() + "/media/a.mov"});
}

TEST_F(FCPX_BundleTest, OnlyFoldersNamedExactlyOriginalMedia) {
  const std::string a = Media("a.mov");
  // find -name matches case and the whole name, and grep requires the name at the end of the line.
  // All three names fail at least one of these.
  for (const char* folder : {"E/Original Media2", "E/original media", "E/Original Medi"}) {
    Link(a, std::string(folder) + "/a.mov");
    Plain(std::string(folder) + "/b.mov");
  }
  EXPECT_EQ(Read(library), List{library});
}

TEST_F(FCPX_BundleTest, ATargetIsListedOnceAtItsFirstPlace) {
  const std::string a = Media("a.mov"), b = Media("b.mov");
  Link(a, "E1/Original Media/1");
  Link(b, "E1/Original Media/2");
  Link(a, "E1/Original Media/3");
  Link(a, "E2/Original Media/1");
  Link(b, "E2/Original Media/2");
  const List result = Read(library);
  // E1 yields a, b, a and E2 yields a, b. Only first sightings are kept, so the result is a, b
  // whichever folder find reports first.
  EXPECT_EQ(result, (List{a, b}));
}

TEST_F(FCPX_BundleTest, TheLibraryItselfMayBeAnOriginalMediaFolder) {
  const std::string root = tmp.MakeFolder("Original Media");
  fs::create_symlink(Media("a.mov"), root + "/a");
  tmp.Write("Original Media/b", "x");
  // find reports its starting point when that point's own name matches, and the root itself passes
  // the inside-the-library check.
  EXPECT_EQ(Read(root), List{tmp.Path() + "/media/a.mov"});
}

TEST_F(FCPX_BundleTest, OfflineOutsideAndLoopingLinksDoNotEndTheRun) {
  const std::string outside = Media("outside.mov");
  Link(outside, "E/Original Media/1-outside");
  Link("../../../gone/missing.mov", "E/Original Media/2-missing");  // relative, target absent
  Link("3-loop-b", "E/Original Media/3-loop-a");
  Link("3-loop-a", "E/Original Media/3-loop-b");
  Link("4-self", "E/Original Media/4-self");
  Link(tmp.Path(), "E/Original Media/5-folder");  // a link to a folder holding the library
  const List result = Read(library);
  // The held path, made absolute against the link's folder.
  const std::string missing = library + "/E/Original Media/../../../gone/missing.mov";
  // The loop and self links are left open: only at least three entries with the known ones first,
  // second and last are required.
  ASSERT_GE(result.size(), 3u);
  EXPECT_EQ(result[0], outside);
  EXPECT_EQ(result[1], missing);
  EXPECT_EQ(result.back(), tmp.Path());
}

TEST_F(FCPX_BundleTest, AFolderNameCannotPointTheSearchOutsideTheLibrary) {
  // Elsewhere on disk, an "Original Media" folder that would be listed if it were reached.
  const std::string elsewhere = tmp.MakeFolder("elsewhere/Original Media");
  fs::create_symlink(Media("private.mov"), elsewhere + "/a");
  tmp.Write("elsewhere/Original Media/b", "x");
  // Inside the library, a folder whose name holds a line break followed by that folder's path.
  fs::create_directories(library + "/x\n" + elsewhere);
  // The search prints the inside folder's path with a line break in it. After splitting, the line
  // naming the elsewhere folder does not begin with the library's path and is dropped.
  EXPECT_EQ(Read(library), List{library});
}

TEST_F(FCPX_BundleTest, APathWithShellCharactersIsSearchedLiterally) {
  const std::string a = Media("a.mov");
  for (const std::string name : {"q \"x\" 'y' $HOME `id` \\n; *.fcpbundle", "-name.fcpbundle"}) {
    const std::string lib = tmp.MakeFolder(name);
    fs::create_directories(lib + "/Original Media");
    fs::create_symlink(a, lib + "/Original Media/a");
    tmp.Write(name + "/Original Media/b", "x");
    // One name holds quotes, $, backticks, a backslash, ; and *; the other begins with a dash.
    // Both must reach find as literal paths and give the one link target.
    EXPECT_EQ(Read(lib), List{a}) << name;
  }
  // Relative, so it would look like an option if handed on as it is.
  EXPECT_EQ(Read("-name"), List{"-name"});
}

}  // namespace
}  // namespace mediasweep
