// Runs mediasweep-call as a test calls it: a reader's name and a file in, the list out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/CallFixture.h"

namespace mediasweep {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using CallCli = test::CallFixture;

// Builds one session record as these tests write it: three fixed bytes, a one-byte length and then
// the path, so a path must stay under 256 bytes.
std::string Fcp7Record(const std::string& path) {
  return std::string("\0\x12\0", 3) + static_cast<char>(path.size()) + path;
}

// --help must exit 0 with nothing on standard error, and its reader line must list the names in
// table order.
TEST_F(CallCli, HelpNamesEveryReader) {
  const ProgramRun run = Call({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("usage: mediasweep-call [-r] [-a] [--] READER PATH\n"))
      << run.out;
  // Every reader of the application object, and nothing else.
  EXPECT_NE(run.out.find("\nReaders: FinalCutProSession FinalCutProSession1 FinalCutProSessionBad "
                         "FinalCutProSessionNew FCP_XMLExport FCP_XMLSession PPCS6_XMLSession "
                         "FCPX_Bundle FCPX_Project LiveSession LiveSessionOld SoundTrackProSession "
                         "LogicPro8Session ProToolsSession\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");
}

// Every bad call prints one prefixed line on standard error and nothing on standard output, and
// exits with status 2.
TEST_F(CallCli, BadCallsEndWithOneLineOnStandardError) {
  const std::string file = dir.Write("work/p.fcp", Fcp7Record("/a"));
  dir.Write("work/closed.fcp", Fcp7Record("/a"));
  // With no permissions left, closed.fcp exists but cannot be read by an unprivileged run.
  fs::permissions(work + "/closed.fcp", fs::perms::none);
  dir.OpenToOthers();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The empty path and the path holding a line feed show that the message stays on one line, its
  // line feed written as \n.
  const Case cases[] = {
      {{}, "expected READER PATH (see --help)"},
      {{"FinalCutProSession"}, "expected READER PATH (see --help)"},
      {{"FinalCutProSession", file, file}, "expected READER PATH (see --help)"},
      {{"-x", "FinalCutProSession", file}, "unknown option -x (see --help)"},
      {{"MediaSweep", file}, "unknown reader - MediaSweep"},
      {{"finalcutprosession", file}, "unknown reader - finalcutprosession"},
      {{"FinalCutProSession", "missing.fcp"}, "file not found - missing.fcp"},
      {{"FinalCutProSession", ""}, "file not found - "},
      {{"FinalCutProSession", "two\nlines"}, "file not found - two\\nlines"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Call(c.arguments);
    EXPECT_EQ(run.err, "mediasweep-call: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
  }
  // Readable is what the dispatcher asks too: a file that cannot be opened is not found.
  const ProgramRun run = Call({"FinalCutProSession", "closed.fcp"}, /*unprivileged=*/true);
  // The run is made unprivileged, since a privileged user could read the file despite its
  // permissions.
  EXPECT_EQ(run.err, "mediasweep-call: file not found - closed.fcp\n");
  EXPECT_EQ(run.status, 2);
}

TEST_F(CallCli, ReadersGetTheInputTheyTakeWhateverTheFileIsCalled) {
  const std::string nul(1, '\0');
  dir.Write("work/a.bin", Fcp7Record("/b") + Fcp7Record("/a"));
  dir.Write("work/b.bin", std::string("\xFC\0\x02\0\x03V:x", 8));
  // The URL stands between NUL bytes, so the strings command run for FCPX_Project prints it as a
  // line of its own. The expected listing shows %20 decoded and the text from "?" on gone.
  dir.Write("work/c.bin", "x" + nul + "file:///Volumes/D/c%20d.mov?rfile:1" + nul);
  dir.Write("work/d.bin", "<P><Media><ActualMediaFilePath>/V/a</ActualMediaFilePath></Media></P>");
  dir.Write("work/sub/e.bin", "");
  const std::string folder = dir.MakeFolder("work/lib");
  struct Case {
    std::string reader;
    std::string file;
    std::string listing;
  };
  // a.bin holds /b before /a, yet the listing gives /Volumes/a first. ProToolsSession gives the
  // folder that holds the file, and FCPX_Bundle gives the bundle folder itself.
  const Case cases[] = {
      {"FinalCutProSession", "a.bin", "/Volumes/a\n/Volumes/b\n"},
      {"LiveSession", "b.bin", "/Volumes/V/x\n"},
      // The output of the strings command that mediasweep runs for a project.
      {"FCPX_Project", "c.bin", "/Volumes/D/c d.mov\n"},
      // No beta-stage lines: the list alone.
      {"PPCS6_XMLSession", "d.bin", "/V/a\n"},
      {"ProToolsSession", "sub/e.bin", work + "/sub\n"},
      {"FCPX_Bundle", "lib", folder + "\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Call({c.reader, c.file});
    EXPECT_EQ(run.out, c.listing) << c.reader;
    EXPECT_EQ(run.err, "") << c.reader;
    EXPECT_EQ(run.status, 0) << c.reader;
  }
}

TEST_F(CallCli, OptionsSetTheFlags) {
  dir.Write("work/p.fcp", Fcp7Record("/A/Render Files/r.mov") + Fcp7Record("/B/c.mov"));
  EXPECT_EQ(Call({"FinalCutProSession", "p.fcp"}).out,
            "/Volumes/A/Render Files/r.mov\n/Volumes/B/c.mov\n");
  // -r drops the entry under a Render Files folder, and the option is still taken when it comes
  // after the operands.
  EXPECT_EQ(Call({"FinalCutProSession", "p.fcp", "-r"}).out, "/Volumes/B/c.mov\n");

  const std::string target = dir.Write("media/a.mov", "x");
  const std::string media = dir.MakeFolder("work/L.fcpbundle/E/Original Media");
  // 1.mov is a symbolic link to media outside the bundle. Only with -a does the listing give its
  // target instead of the bundle path, and the plain file 2.mov is not listed.
  fs::create_symlink(target, media + "/1.mov");
  dir.Write("work/L.fcpbundle/E/Original Media/2.mov", "x");
  EXPECT_EQ(Call({"FCPX_Bundle", "L.fcpbundle"}).out, work + "/L.fcpbundle\n");
  EXPECT_EQ(Call({"-a", "FCPX_Bundle", "L.fcpbundle"}).out, target + "\n");
}

TEST_F(CallCli, AFailureInsideTheReaderEndsAsInMediasweep) {
  dir.MakeFolder("work/folder.fcp");
  // A folder handed to a stream reader makes the reader fail. Its failure lines go to standard
  // output and the status is 1.
  const ProgramRun run = Call({"FinalCutProSession", "folder.fcp"});
  EXPECT_TRUE(run.out.starts_with("Something foul has occurred\n")) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);

  // The project's strings command is refused what mediasweep refuses it, rather than waiting
  // on a FIFO for ever; the time limit turns a hang into a failure.
  ASSERT_EQ(mkfifo((work + "/fifo.fcpproject").c_str(), 0600), 0);
  // timeout ends the run after 20 seconds, so a reader stuck on the FIFO fails the test instead of
  // hanging it.
  const ProgramRun fifo = test::RunProgram(
      {"/usr/bin/timeout", "20", MEDIASWEEP_CALL_BIN, "FCPX_Project", "fifo.fcpproject"},
      environment, work);
  EXPECT_EQ(fifo.out, "Something foul has occurred\ncannot open " + work +
                          "/fifo.fcpproject: not a regular file\n");
  EXPECT_EQ(fifo.status, 1);

  // A list that cannot be written is no listing.
  dir.Write("work/p.fcp", Fcp7Record("/a"));
  // The shell sends standard output to /dev/full, where every write fails, so printing the list
  // fails. The status must be 1 with nothing on standard error.
  const ProgramRun full = test::RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                            MEDIASWEEP_CALL_BIN, "FinalCutProSession", "p.fcp"},
                                           environment, work);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "");
}

TEST_F(CallCli, APathAfterTheOptionsEndMayBeginWithADash) {
  dir.Write("work/-r", Fcp7Record("/a"));
  // Without the "--", "-r" would be taken as the option and only one operand would remain, which
  // is a usage error.
  const ProgramRun run = Call({"FinalCutProSession", "--", "-r"});
  EXPECT_EQ(run.out, "/Volumes/a\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace mediasweep
