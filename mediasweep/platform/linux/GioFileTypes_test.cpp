/*
 * Tests GioFileTypes against a private XDG folder holding four declared types and four
 * applications. Each test starts this binary again with the file list in an environment variable,
 * because of the limit described below. In the child, kProbe's initialiser runs during static
 * initialisation, prints one answer line per file and exits before gtest starts. In the parent,
 * Probe builds that command with the XDG prefix and quoted arguments, then splits the child's
 * output into lines in file order.
 */
#include "platform/linux/GioFileTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileItem.h"
#include "platform/Shell.h"
#include "platform/SystemFileTypes.h"
#include "testing/XdgTestFolder.h"

namespace mediasweep {
namespace {

// GIO reads the XDG folders once per process, so the answers are asked for in a fresh copy of this
// program: started with the variable below, it prints "kind<TAB>application" for each file named
// in it, one per line, and ends before any test runs.
constexpr const char* kProbeVariable = "FILETYPES_PROBE_FILES";

// Invoked at once during static initialisation; without the variable it returns false and the
// tests run normally.
const bool kProbe = [] {
  const char* files = std::getenv(kProbeVariable);
  if (files == nullptr) return false;
  std::unique_ptr<FileTypes> types = MakeSystemFileTypes();
  std::istringstream lines(files);
  std::string path;
  while (std::getline(lines, path)) {
    FileItem item = *FileItem::FromPosixPath(path);
    std::string kind = types->Kind(item);
    std::optional<std::string> app = types->ApplicationName(item);
    std::printf("%s\t%s\n", kind.c_str(), app ? app->c_str() : "(none)");
  }
  // _exit does not flush stdio buffers, so the output is flushed first; _exit also skips static
  // destructors and gtest.
  std::fflush(stdout);
  _exit(0);
}();

// /proc/self/exe names the running binary even when it was started through a relative path.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> Probe(const test::XdgTestFolder& xdg,
                               const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& file : files) list += file + "\n";
  BackgroundCommands background;
  Shell shell(background);
  // Both the list and the binary path are quoted, so spaces and newlines in them reach the child
  // as a single word each.
  shell.Execute(xdg.CommandPrefix() + kProbeVariable + "=" + Shell::Quote(list) + " " +
                Shell::Quote(SelfPath()));
  EXPECT_EQ(shell.ExitCode(), 0);
  std::vector<std::string> answers;
  std::istringstream lines(shell.Result());
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  return answers;
}

class FileTypesTest : public ::testing::Test {
 protected:
  // Each type has a name, a description, a glob and, in its fourth field, content that identifies
  // it: the second file below has no extension but starts with that content. The other editor also
  // handles the fcp type and its fourth field is false; the expected answer names the last
  // application instead, so that entry must not become the default.
  FileTypesTest()
      : xdg_({{"application/x-multitrack-document", "Multitrack Document", {"*.stmp"}, "STMPDOC"},
              {"application/x-logic-project", "Logic Pro 8 Project", {"*.logic"}, ""},
              {"application/x-protools-session", "Pro Tools Session", {"*.ptf"}, ""},
              {"application/x-fcp-project", "Final Cut Pro Project File", {"*.fcp"}, ""}},
             {{"soundtrackpro", "Soundtrack Pro", {"application/x-multitrack-document"}},
              {"protools", "Pro Tools 12", {"application/x-protools-session"}},
              {"aaa-other-editor", "Other Editor", {"application/x-fcp-project"}, false},
              {"finalcutpro", "Final Cut Pro", {"application/x-fcp-project"}}}) {}

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = xdg_.Root() + "/files/" + name;
    std::filesystem::create_directories(xdg_.Root() + "/files");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  test::XdgTestFolder xdg_;
};

TEST_F(FileTypesTest, KindAndDefaultApplicationComeFromTheDesktopDatabase) {
  std::vector<std::string> answers = Probe(xdg_, {
                                                     Write("session.stmp", "anything"),
                                                     Write("no extension", "STMPDOC and more"),
                                                     Write("Demo.logic", "x"),
                                                     Write("Mix.ptf", "x"),
                                                     Write("Cut.fcp", "x"),
                                                     xdg_.Root() + "/files/gone.stmp",
                                                 });
  // The logic type has no application, so it answers "(none)". gone.stmp matches a glob but does
  // not exist, so it gets neither a kind nor an application.
  const std::vector<std::string> expected = {
      "Multitrack Document\tSoundtrack Pro",
      "Multitrack Document\tSoundtrack Pro",
      "Logic Pro 8 Project\t(none)",
      "Pro Tools Session\tPro Tools 12",
      "Final Cut Pro Project File\tFinal Cut Pro",
      "\t(none)",
  };
  EXPECT_EQ(answers, expected);
}

TEST(GioFileTypes, AnswersForFilesOfThisMachine) {
  // Whatever the machine's database says, a file that does not exist has no kind and no
  // application.
  GioFileTypes types;
  FileItem missing = *FileItem::FromPosixPath("/no/such/file.stmp");
  EXPECT_EQ(types.Kind(missing), "");
  EXPECT_FALSE(types.ApplicationName(missing));
  // A folder is expected to have a non-empty kind in any system database.
  EXPECT_NE(types.Kind(*FileItem::FromPosixPath("/")), "");
}

}  // namespace
}  // namespace mediasweep
