/*
 * Exercises FileItem on Linux against a real temporary folder. It checks how shell-style, POSIX
 * and file-URL text become absolute paths, whether an item can be opened, its parent, its quoted
 * shell form, the byte-ordered numbering of a folder's entries, link resolution and the byte
 * stream it opens. The fixture writes files and links under a canonical temporary root, so
 * expected paths compare as plain strings. WorkingFolder switches the process's working folder for
 * the tests of relative text and restores it when it goes out of scope. One test runs a real shell
 * to prove that the quoted form survives a round trip.
 */
#include "platform/FileItem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Failure.h"
#include "platform/Shell.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

namespace fs = std::filesystem;

class FileItemTest : public ::testing::Test {
 protected:
  // Creates any missing parent folders, then writes in binary mode so the file holds exactly the
  // given bytes; returns the full path.
  std::string Write(const std::string& name, const std::string& bytes = "x") {
    std::string path = root_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The target is stored as given, so a relative target is later resolved against the link's own
  // folder, not the working folder.
  std::string Link(const std::string& name, const std::string& target) {
    std::string path = root_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(target, path);
    return path;
  }
  // Dereferences without a check; callers here pass only non-empty absolute paths, and only empty
  // text is refused (see the checks after the cases table).
  FileItem Item(const std::string& path) { return *FileItem::FromPosixPath(path); }

  test::TempDir dir_;
  // Must stay declared after dir_, because members initialise in declaration order and this one
  // reads dir_. It is canonical so that paths built from the working folder match root_-based
  // expectations even when the temporary folder is reached through a link.
  std::string root_ = fs::canonical(dir_.Path()).string();
};

// Saves the working folder on construction and changes back in the destructor, so the switch is
// undone even when an assertion returns early from a test.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& path) : old_(fs::current_path()) {
    fs::current_path(path);
  }
  ~WorkingFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST_F(FileItemTest, ShellStylePathsResolveLiterallyAgainstTheWorkingFolder) {
  WorkingFolder cwd(root_);
  const std::pair<const char*, std::string> cases[] = {
      {"a\\ b.fcp", root_ + "/a b.fcp"},
      {"back\\\\slash", root_ + "/back\\slash"},
      {"\\$HOME", root_ + "/$HOME"},
      {"trailing\\", root_ + "/trailing\\"},
      {"./sub/../x", root_ + "/sub/../x"},
      {"/x/./y//z/", "/x/y/z"},
      {"/", "/"},
  };
  for (const auto& [text, path] : cases) {
    std::optional<FileItem> item = FileItem::FromShellPath(text);
    ASSERT_TRUE(item) << text;
    EXPECT_EQ(item->PosixPath(), path) << text;
  }
  EXPECT_FALSE(FileItem::FromShellPath(""));
  EXPECT_FALSE(FileItem::FromPosixPath(""));
  // FromPosixPath does not treat backslashes specially, so the escape is kept as literal text.
  EXPECT_EQ(FileItem::FromPosixPath("a\\ b")->PosixPath(), root_ + "/a\\ b");
}

TEST_F(FileItemTest, ReadableMeansItCanBeOpened) {
  std::string file = Write("f.fcp");
  std::string folder = root_ + "/Lib.fcpbundle";
  fs::create_directory(folder);
  std::string dangling = Link("dangling", "missing");
  EXPECT_TRUE(Item(file).IsReadable());
  EXPECT_TRUE(Item(folder).IsReadable());
  EXPECT_FALSE(Item(root_ + "/missing").IsReadable());
  EXPECT_FALSE(Item(dangling).IsReadable());

  ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0600), 0);
  // The named pipe has no writer, yet it counts as readable.
  EXPECT_TRUE(Item(root_ + "/fifo").IsReadable());  // and does not wait for a writer

  // The root is made searchable so that only the file's own mode bits decide. Mode 0 stops an
  // unprivileged process from opening the file, which is why these two checks go through
  // CheckUnprivileged; the folder keeps its default mode and stays readable.
  chmod(root_.c_str(), 0755);
  chmod(file.c_str(), 0);
  const FileItem locked = Item(file);
  EXPECT_EQ(test::CheckUnprivileged([&] { return !locked.IsReadable(); }), 0);
  EXPECT_EQ(test::CheckUnprivileged([&] { return Item(folder).IsReadable(); }), 0);
}

TEST_F(FileItemTest, Parents) {
  // Works on the path text alone: none of these paths exist. A top-level item's parent is "/", and
  // "/" has none.
  EXPECT_EQ(Item("/a/b c").Parent()->PosixPath(), "/a");
  EXPECT_EQ(Item("/a").Parent()->PosixPath(), "/");
  EXPECT_FALSE(Item("/").Parent());
}

TEST_F(FileItemTest, ShellPathIsOneLiteralWord) {
  EXPECT_EQ(Item("/Users/me/Songs").ShellPath(), "/Users/me/Songs");
  // A name with a character outside the plain set is wrapped in single quotes, and each quote
  // inside it becomes '\'' (close, escaped quote, reopen).
  EXPECT_EQ(Item("/Users/me/My Songs").ShellPath(), "'/Users/me/My Songs'");
  EXPECT_EQ(Item("/it's").ShellPath(), "'/it'\\''s'");

  // The shell must give back every byte of a hostile folder name.
  std::string hostile = root_ + "/a b'c\"d$(echo x)`e`\\f\ng*";
  fs::create_directory(hostile);
  BackgroundCommands background;
  Shell shell(background);
  // printf %s prints $PWD without a trailing newline or escape processing, so Result can be
  // compared byte for byte with the created name.
  shell.Execute("cd " + Item(hostile).ShellPath() + " && printf %s \"$PWD\"");
  EXPECT_EQ(shell.ExitCode(), 0);
  EXPECT_EQ(shell.Result(), hostile);
}

TEST_F(FileItemTest, EntriesAreNumberedInByteOrder) {
  for (const char* name : {"b", "B", "a", ".hidden", "\xC3\xA9", "a b"})
    Write(std::string("d/") + name);
  fs::create_directory(root_ + "/d/sub");
  FileItem folder = Item(root_ + "/d");
  // Count includes hidden entries and subfolders: six files plus sub gives 7.
  ASSERT_EQ(folder.Count(), 7);
  // The order is raw byte order: the leading dot sorts first, uppercase sorts before lowercase,
  // "a" sorts before "a b" as its prefix, and the name beginning with a byte above ASCII sorts
  // last.
  const char* expected[] = {".hidden", "B", "a", "a b", "b", "sub", "\xC3\xA9"};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(folder.TrueItem(i)->PosixPath(), root_ + "/d/" + expected[i - 1]) << i;
    EXPECT_EQ(folder.Item(i)->PosixPath(), root_ + "/d/" + expected[i - 1]) << i;
  }
  // Numbering is 1-based: index 0 and anything past Count give none. Count is 0 for a plain file,
  // a missing path and an empty folder.
  EXPECT_FALSE(folder.TrueItem(0));
  EXPECT_FALSE(folder.TrueItem(8));
  EXPECT_FALSE(folder.Item(8));
  EXPECT_EQ(Item(root_ + "/d/a").Count(), 0);
  EXPECT_EQ(Item(root_ + "/none").Count(), 0);
  EXPECT_EQ(Item(root_ + "/d/sub").Count(), 0);
}

TEST_F(FileItemTest, AFolderIsListedOnceEvenWhenItsTimeLiesInTheFuture) {
  Write("d/a");
  Write("d/c");
  const std::string folderPath = root_ + "/d";
  const auto ahead = [&] {
    // UTIME_OMIT leaves the access time alone; the modification time is set one day (86400 s)
    // ahead of now.
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folderPath.c_str(), times, 0), 0);
  };
  ahead();
  FileItem folder = Item(folderPath);
  ASSERT_EQ(folder.Count(), 2);
  Write("d/b");
  ahead();
  // The existing item keeps the listing it made first: a third file was added, yet Count stays 2
  // and entry 2 is still c rather than the new b.
  EXPECT_EQ(folder.Count(), 2);
  EXPECT_EQ(folder.TrueItem(2)->PosixPath(), folderPath + "/c");
  EXPECT_EQ(Item(folderPath).Count(), 3);  // a new item reads the folder anew
}

TEST_F(FileItemTest, ItemResolvesLinks) {
  Write("media/clip.mov");
  Link("lib/Original Media/1 relative", "../../media/clip.mov");
  Link("lib/Original Media/2 absolute", root_ + "/media/clip.mov");
  Link("lib/Original Media/3 offline", "../offline/x.mov");
  Link("lib/Original Media/4 offline absolute", "/Volumes/Gone/x.mov");
  Link("lib/Original Media/5 chain", "3 offline");
  Link("lib/Original Media/6 loop", "6 loop");
  Write("lib/Original Media/7 plain");
  FileItem folder = Item(root_ + "/lib/Original Media");
  ASSERT_EQ(folder.Count(), 7);

  // An existing target is fully resolved (1 and 2). A missing relative target is joined to the
  // link's folder with ".." kept (3). A missing absolute target is taken as written (4). A chain
  // is followed to its end (5 through 3). A link to itself yields its own path (6). A plain file
  // yields itself (7).
  const std::string expected[] = {
      root_ + "/media/clip.mov",
      root_ + "/media/clip.mov",
      root_ + "/lib/Original Media/../offline/x.mov",
      "/Volumes/Gone/x.mov",
      root_ + "/lib/Original Media/../offline/x.mov",
      root_ + "/lib/Original Media/6 loop",
      root_ + "/lib/Original Media/7 plain",
  };
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(folder.TrueItem(i)->IsLink(), i != 7) << i;
    EXPECT_EQ(folder.Item(i)->PosixPath(), expected[i - 1]) << i;
  }
  // TrueItem gives the entry itself, which is a link for entries 1 to 6; Item gives what it
  // resolves to, which is no longer a link.
  EXPECT_FALSE(folder.Item(1)->IsLink());
}

TEST_F(FileItemTest, FromURLTakesOnlyFileUrls) {
  // The scheme is matched without regard to case; an empty host or localhost is accepted, %20 is
  // decoded, and a trailing slash is dropped. The URL is refused when it has another scheme, when
  // it is a bare path, when file: lacks //, when a host has no path, when it holds a raw space,
  // and when the text is cut short.
  const std::pair<const char*, const char*> cases[] = {
      {"file:///Volumes/X/a%20b.aif", "/Volumes/X/a b.aif"},
      {"file://localhost/Volumes/X/a.aif", "/Volumes/X/a.aif"},
      {"FILE:///a/b/", "/a/b"},
      {"file:///", "/"},
      {"http://host/a", nullptr},
      {"/Volumes/X/a.aif", nullptr},
      {"file:foo", nullptr},
      {"file://host", nullptr},
      {"file:///a b", nullptr},
      {"fil", nullptr},
  };
  for (const auto& [url, path] : cases) {
    std::optional<FileItem> item = FileItem::FromURL(url);
    if (path == nullptr) {
      EXPECT_FALSE(item) << url;
    } else {
      ASSERT_TRUE(item) << url;
      EXPECT_EQ(item->PosixPath(), path) << url;
    }
  }
}

TEST_F(FileItemTest, StreamGivesTheBytesExactly) {
  // The length is given explicitly because the text holds a NUL; CR, CRLF, NUL and high bytes must
  // all come back untranslated.
  const std::string bytes("a\r\nb\rc\n\0\xFF\xFE end", 14);
  std::unique_ptr<TextStream> stream = Item(Write("raw.bin", bytes)).OpenAsTextStream();
  EXPECT_EQ(stream->ReadAll(), bytes);
  // At end of file ReadAll returns an empty string rather than failing; only after Close does it
  // raise.
  EXPECT_EQ(stream->ReadAll(), "");
  stream->Rewind();
  EXPECT_EQ(stream->ReadAll(), bytes);
  stream->Close();
  EXPECT_THROW(stream->ReadAll(), Failure);

  // 3 << 20 is 3145728 bytes, far more than one 65536-byte read, with a NUL in the middle, so the
  // read loop must append every chunk and stop only at end of file.
  std::string big(3 << 20, 'z');
  big[12345] = '\0';
  EXPECT_EQ(Item(Write("big.bin", big)).OpenAsTextStream()->ReadAll(), big);
}

TEST_F(FileItemTest, StreamFailuresAreRaised) {
  try {
    Item(root_ + "/no such.fcp").OpenAsTextStream();
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(root_ + "/no such.fcp"), std::string::npos)
        << failure.what();
  }
  // A folder opens but is refused, because OpenFileTextStream checks the type after opening.
  EXPECT_THROW(Item(root_).OpenAsTextStream(), Failure);
  // Reading this file at its first byte fails with an I/O error.
  std::unique_ptr<TextStream> stream = Item("/proc/self/mem").OpenAsTextStream();
  EXPECT_THROW(stream->ReadAll(), Failure);
  // A pipe without a writer, or a device without end, is refused rather than waited on.
  ASSERT_EQ(mkfifo((root_ + "/pipe.fcp").c_str(), 0600), 0);
  EXPECT_THROW(Item(root_ + "/pipe.fcp").OpenAsTextStream(), Failure);
  EXPECT_THROW(Item("/dev/zero").OpenAsTextStream(), Failure);
}

TEST_F(FileItemTest, RelativePathsNeedAWorkingFolder) {
  fs::create_directory(root_ + "/gone");
  WorkingFolder cwd(root_ + "/gone");
  // The working folder is removed while the process is still inside it, so relative text cannot be
  // made absolute and gives none, while absolute text does not need the working folder.
  // WorkingFolder then returns to root_, which still exists.
  fs::remove(root_ + "/gone");
  EXPECT_FALSE(FileItem::FromShellPath("tmp/x.fcp"));
  EXPECT_TRUE(FileItem::FromShellPath("/tmp/x.fcp"));
}

}  // namespace
}  // namespace mediasweep
