// Runs the real program with files made here and checks its output, its error output and its
// status.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Shell.h"
#include "testing/TestSupport.h"
#include "testing/XdgTestFolder.h"

namespace mediasweep {
namespace {

using test::ProgramRun;

// Builds one record as the project reader expects it: three fixed bytes, one byte holding the
// path's length, then the path. Record("/a") gives six bytes, the fourth being 2; the length byte
// is a single char, so the path must stay under 256 bytes.
std::string Record(const std::string& path) {
  return std::string("\0\x12\0", 3) + static_cast<char>(path.size()) + path;
}

using CliTest = test::CliFixture;

// With no argument at all the run stops at once with status 1, while options without a path go on
// to look for the empty path.
TEST_F(CliTest, NoArgumentIsInvalid) {
  ProgramRun run = Run({});
  EXPECT_EQ(run.out, "Invalid arguments.\n");
  EXPECT_EQ(run.status, 1);
}

// Records sit among other bytes and come out sorted by byte, without duplicates and with /Volumes
// put in front: "Render Files" comes before "a.mov" because 'R' sorts below 'a'.
TEST_F(CliTest, ListsAFinalCutPro7Project) {
  const std::string file =
      dir.Write("work/show.fcp", "head" + Record("/Media/b.mov") + "gap" + Record("/Media/a.mov") +
                                     Record("/Media/Render Files/r.mov") + Record("/Media/a.mov"));
  ProgramRun run = Run({file});
  EXPECT_EQ(Listing(run),
            "/Volumes/Media/Render Files/r.mov\n/Volumes/Media/a.mov\n/Volumes/Media/b.mov\n");
  EXPECT_EQ(run.status, 0);

  // Wherever -r stands, and however often, it leaves out the Render Files entry; -c and -a given
  // with it change nothing in this listing.
  for (const auto& arguments :
       {std::vector<std::string>{"-r", file}, std::vector<std::string>{file, "-r"},
        std::vector<std::string>{"-c", "-r", "-a", file, "-r"}}) {
    run = Run(arguments);
    EXPECT_EQ(Listing(run), "/Volumes/Media/a.mov\n/Volumes/Media/b.mov\n");
    EXPECT_EQ(run.status, 0);
  }
}

// Writes to /dev/full fail and writes to /dev/null succeed, so only the sink decides the status.
// The larger listing runs past the output buffer, so the failure shows up while writing and not
// only at exit; neither case may print to standard error.
TEST_F(CliTest, AFailedWriteToStandardOutputIsAFailure) {
  std::string many;
  for (int i = 0; i < 20000; ++i) many += Record("/Media/clip" + std::to_string(i) + ".mov");
  dir.Write("work/small.fcp", Record("/a"));
  dir.Write("work/large.fcp", many);  // fails part way, not only at the last flush
  for (const char* name : {"small.fcp", "large.fcp"}) {
    for (const char* sink : {"/dev/full", "/dev/null"}) {
      // The sink is named inside the sh command, while the program and project arrive as $0 and
      // $@, so the name is never parsed by the shell.
      const ProgramRun run = test::RunProgram(
          {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" >") + sink, MEDIASWEEP_BIN, name},
          environment, work);
      EXPECT_EQ(run.status, std::string_view(sink) == "/dev/full" ? 1 : 0) << name << sink;
      EXPECT_EQ(run.err, "");
    }
  }
}

// An earlier path that does not exist is neither opened nor named; only the last one is used.
TEST_F(CliTest, OnlyTheLastPathCounts) {
  dir.Write("work/show.fcp", Record("/a"));
  ProgramRun run = Run({"missing.fcp", "show.fcp"});
  EXPECT_EQ(Listing(run), "/Volumes/a\n");
  EXPECT_EQ(run.out.find("missing"), std::string::npos);
  EXPECT_EQ(run.status, 0);

  // Turning the order round makes the missing file the project, and the run fails.
  run = Run({"show.fcp", "missing.fcp"});
  EXPECT_EQ(run.out,
            "mediasweep: file not found - missing.fcp\nError processing \"missing.fcp\".\n");
  EXPECT_EQ(run.status, 1);
}

// Each case prints the same two lines with the path as it is shown: an unknown option counts as a
// path, options alone give the empty path, and a backslash appears twice.
TEST_F(CliTest, FilesThatCannotBeReadAreNotFound) {
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // The link points into the test folder at a file that is never made.
  std::filesystem::create_symlink(dir.Path() + "/nowhere.fcp", work + "/dangling.fcp");
  const Case cases[] = {
      {{"-x"}, "-x"},  // an unknown option is a path
      {{"-r"}, ""},    // options only: the empty path
      {{"-c", "-a"}, ""},
      {{"dangling.fcp"}, "dangling.fcp"},
      {{"a\\b.fcp"}, "a\\\\b.fcp"},  // backslashes are shown doubled
      {{"/no/such/dir/x.fcp"}, "/no/such/dir/x.fcp"},
  };
  for (const Case& c : cases) {
    ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.out, "mediasweep: file not found - " + c.shown + "\nError processing \"" +
                           c.shown + "\".\n")
        << c.shown;
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(CliTest, AFileWithoutReadPermissionIsNotFound) {
  dir.OpenToOthers();
  const std::string readable = dir.Write("work/open.fcp", Record("/a"));
  const std::string file = dir.Write("work/locked.fcp", Record("/a"));
  // The control file next to it is run the same way and does get listed, so the failure comes from
  // the missing permission and not from the reduced rights.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Without root rights, so the permission counts wherever the tests run.
  ProgramRun run = Run({file}, true);
  EXPECT_EQ(run.out,
            "mediasweep: file not found - " + file + "\nError processing \"" + file + "\".\n");
  EXPECT_EQ(run.status, 1);
  run = Run({readable}, true);
  EXPECT_EQ(Listing(run), "/Volumes/a\n");
  EXPECT_EQ(run.status, 0);
}

// Spaces, quotes, command substitution, a newline, a leading dash, a backslash and a glob are each
// read and listed back unchanged.
TEST_F(CliTest, AwkwardNamesAreTakenLiterally) {
  const std::vector<std::string> names = {
      "my show.fcp",    "it's \"quoted\".fcp", "$HOME $(touch pwned).fcp",
      "line\nfeed.fcp", "-leading.fcp",        "back\\slash.fcp",
      "*.fcp"};
  for (const std::string& name : names) {
    dir.Write("work/" + name, Record("/" + name));
    ProgramRun run = Run({name});
    EXPECT_EQ(Listing(run), "/Volumes/" + name + "\n") << name;
    EXPECT_EQ(run.status, 0) << name;
  }
  // Had any name been evaluated by a shell, $(touch pwned) would have made this file.
  EXPECT_FALSE(std::filesystem::exists(work + "/pwned"));
}

// Files that open but hold no record give only the processing error, not the file-not-found line,
// and status 1.
TEST_F(CliTest, ProjectsWithoutRecordsAreErrors) {
  dir.Write("work/empty.fcp", "");
  dir.Write("work/text.fcp", "just a text file\n");
  for (const std::string name : {"empty.fcp", "text.fcp"}) {
    ProgramRun run = Run({name});
    EXPECT_EQ(Listing(run), "Error processing \"" + name + "\".\n");
    EXPECT_EQ(run.status, 1);
  }
}

// Each case ends with a generic line followed by "cannot open", the absolute path and a reason. A
// folder gives the system's text for a directory; a FIFO is refused as not a regular file before
// anything waits on it.
TEST_F(CliTest, AFolderOrAPipeEndsInTheFailureHandler) {
  // A FIFO project read through strings would wait for a writer for ever.
  for (const char* name : {"folder.fcp", "folder.fcpproject"})
    dir.MakeFolder("work/" + std::string(name));
  for (const char* name : {"pipe.fcp", "pipe.fcpproject"})
    ASSERT_EQ(mkfifo((work + "/" + name).c_str(), 0600), 0);
  for (const char* name : {"folder.fcp", "pipe.fcp", "folder.fcpproject", "pipe.fcpproject"}) {
    ProgramRun run = Run({name});
    const bool isPipe = std::string_view(name).starts_with("pipe");
    EXPECT_EQ(Listing(run), "Something foul has occurred\ncannot open " + work + "/" + name +
                                (isPipe ? ": not a regular file\n" : ": Is a directory\n"))
        << name;
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(CliTest, AnUnknownFileIsReported) {
  dir.Write("work/notes.txt", "hello");
  dir.Write("work/noext", Record("/a"));
  dir.Write("work/upper.FCP", Record("/a"));
  for (const std::string name : {"notes.txt", "noext", "upper.FCP"}) {
    ProgramRun run = Run({name});
    EXPECT_EQ(Listing(run), "mediasweep: unknown session filetype - " + name +
                                "\nError processing \"" + name + "\".\n");
    EXPECT_EQ(run.status, 1);
  }
}

// Only strings containing "rfile:" count, and they keep their order in the file instead of being
// sorted. The file URL loses its query and has %20 decoded; "not a url rfile:" yields an empty
// line.
TEST_F(CliTest, FinalCutProXProjectsAreReadThroughStrings) {
  const std::string nul(1, '\0');
  dir.Write("work/p.fcpproject", "bplist" + nul + "file:///Volumes/My%20Disk/b.mov?rfile:1" + nul +
                                     nul + "unrelated text" + nul + "not a url rfile:" + nul +
                                     "file:///a.mov?rfile:" + nul);
  ProgramRun run = Run({"p.fcpproject"});
  EXPECT_EQ(Listing(run), "/Volumes/My Disk/b.mov\n\n/a.mov\n");
  EXPECT_EQ(run.status, 0);
}

// With no reference at all the output is still one empty line, and the run succeeds.
TEST_F(CliTest, AFinalCutProXProjectWithoutReferencesGivesOneEmptyLine) {
  dir.Write("work/p.fcpproject", "nothing to see here");
  ProgramRun run = Run({"p.fcpproject"});
  EXPECT_EQ(Listing(run), "\n");
  EXPECT_EQ(run.status, 0);
}

// Each run sees only a PATH folder linking to the programs it keeps, so the single missing command
// is named in the failure. The project is read with strings and grep; -a on a bundle uses find.
TEST_F(CliTest, AMissingCommandEndsInTheFailureHandlerNamingIt) {
  const std::string nul(1, '\0');
  dir.Write("work/p.fcpproject", "file:///a.mov?rfile:" + nul);
  dir.MakeFolder("work/Lib.fcpbundle");
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> arguments;
    std::string missing;
  };
  const Case cases[] = {
      {{"grep", "find"}, {"p.fcpproject"}, "strings"},
      {{"strings", "find"}, {"p.fcpproject"}, "grep"},
      {{"grep"}, {"-a", "Lib.fcpbundle"}, "find"},
  };
  for (const Case& c : cases) {
    // The programs are linked from /usr/bin, so those must exist there on the machine running the
    // tests.
    const std::string bin = dir.MakeFolder("bin-without-" + c.missing);
    for (const std::string& program : c.present)
      std::filesystem::create_symlink("/usr/bin/" + program, bin + "/" + program);
    environment.push_back("PATH=" + bin);
    ProgramRun run = Run(c.arguments);
    environment.pop_back();
    EXPECT_EQ(Listing(run), "Something foul has occurred\ncommand not found: " + c.missing + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

// The command sits in a process group of its own, out of reach of the terminal's Ctrl-C and of
// timeout: mediasweep must end it before it ends itself as the signal asks.
TEST_F(CliTest, ATerminationSignalEndsTheRunningCommandFirst) {
  const std::string nul(1, '\0');
  dir.Write("work/p.fcpproject", "file:///a.mov?rfile:" + nul);
  dir.MakeFolder("work/Lib.fcpbundle");
  struct Case {
    int signal;
    std::string program;  // stands in for the real one and never ends by itself
    std::vector<std::string> arguments;
  };
  // Two cases interrupt a command waited for in the background and one a command waited for in the
  // foreground, each with a different signal.
  const Case cases[] = {
      {SIGTERM, "strings", {"p.fcpproject"}},  // waited for in the background
      {SIGINT, "strings", {"p.fcpproject"}},
      {SIGHUP, "find", {"-a", "Lib.fcpbundle"}},  // waited for in the foreground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + strsignal(c.signal));
    const std::string bin = dir.MakeFolder("bin-" + std::to_string(c.signal));
    const std::string started = bin + "/started";
    ASSERT_EQ(mkfifo(started.c_str(), 0600), 0);
    // The script writes its process id into the FIFO and then execs sleep, which keeps that id, so
    // the id that was read names the process still running.
    dir.Write("bin-" + std::to_string(c.signal) + "/" + c.program,
              "#!/bin/sh\necho $$ >" + Shell::Quote(started) + "\nexec /bin/sleep 600\n");
    std::filesystem::permissions(bin + "/" + c.program, std::filesystem::perms::owner_all);
    // Every command except the replaced one is the real program.
    for (const char* real : {"grep", "strings", "find"}) {
      if (real != c.program)
        std::filesystem::create_symlink(std::string("/usr/bin/") + real, bin + "/" + real);
    }
    // Opened before the program starts, so the stand-in's write does not wait for a reader.
    const int startedFd = open(started.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(startedFd, 0);

    std::vector<std::string> env = environment;
    env.push_back("PATH=" + bin);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), MEDIASWEEP_BIN);
    const pid_t program = test::StartProgram(arguments, env, work);

    // Waits up to 20 seconds for the command to report that it started.
    pollfd ready{startedFd, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the stand-in did not start";
    char text[32] = {};
    ASSERT_GT(read(startedFd, text, sizeof text - 1), 0);
    close(startedFd);
    const pid_t command = static_cast<pid_t>(std::stol(text));
    // A pidfd becomes readable when its process ends, even though that process is not a child of
    // this test.
    const int commandGone = static_cast<int>(syscall(SYS_pidfd_open, command, 0));
    ASSERT_GE(commandGone, 0);

    ASSERT_EQ(kill(program, c.signal), 0);
    int wstatus = 0;
    ASSERT_EQ(waitpid(program, &wstatus, 0), program);
    // The program must die by the very signal it was sent, not exit with a status.
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == c.signal) << wstatus;
    pollfd gone{commandGone, POLLIN, 0};
    // The command gets 10 seconds to disappear; if it is still there it is killed so that a
    // ten-minute sleep does not outlast the test.
    if (poll(&gone, 1, 10000) != 1) {
      ADD_FAILURE() << "the command was left running";
      kill(command, SIGKILL);
    }
    close(commandGone);
  }
}

// An "Err" entry fails the run only when it comes first; later it is listed like any other entry.
TEST_F(CliTest, OnlyAFirstErrEntryIsAFailure) {
  const std::string nul(1, '\0');
  dir.Write("work/first.fcpproject", "Err?rfile:" + nul);
  dir.Write("work/later.fcpproject", "file:///a.mov?rfile:" + nul + "Err?rfile:" + nul);
  ProgramRun run = Run({"first.fcpproject"});
  EXPECT_EQ(Listing(run), "Error processing \"first.fcpproject\".\n");
  EXPECT_EQ(run.status, 1);
  run = Run({"later.fcpproject"});
  EXPECT_EQ(Listing(run), "/a.mov\nErr\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, TheStringsCommandTakesAnyNameLiterally) {
  const std::string nul(1, '\0');
  // Names that look like options or shell syntax reach strings unchanged: "-n 1" must not become
  // an option, and nothing may create pwned.
  for (const std::string name :
       {"-n 1 $(touch pwned) `touch pwned`.fcpproject", "a'b\"c;d|e&f\ng.fcpproject"}) {
    dir.Write("work/" + name, "file:///x.mov?rfile:" + nul);
    ProgramRun run = Run({name});
    EXPECT_EQ(Listing(run), "/x.mov\n") << name;
    EXPECT_EQ(run.status, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(work + "/pwned"));
}

// 100000 references make several megabytes of command output, which has to be read while the
// command runs or it would stall. The line count and the final entry show that nothing was lost
// and the order was kept.
TEST_F(CliTest, SeveralMegabytesOfCommandOutputDoNotStall) {
  std::string bytes;
  const int lines = 100000;
  for (int i = 0; i < lines; ++i)
    bytes +=
        "file:///Volumes/Media/clip" + std::to_string(i) + ".mov?rfile:" + std::string(1, '\0');
  dir.Write("work/big.fcpproject", bytes);
  ProgramRun run = Run({"big.fcpproject"});
  EXPECT_EQ(run.status, 0);
  std::string listing = Listing(run);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), lines);
  EXPECT_TRUE(listing.ends_with("/Volumes/Media/clip99999.mov\n"));
}

// Both kinds give the absolute folder holding the project and nothing is read from the file. The
// .ptf folder with a space appears in single quotes, the .logic folder plain.
TEST_F(CliTest, LogicAndProToolsGiveTheEnclosingFolder) {
  dir.Write("work/Songs/Demo.logic", "");
  dir.Write("work/My Sessions/Take.ptf", "");
  ProgramRun run = Run({"Songs/Demo.logic"});
  EXPECT_EQ(Listing(run), work + "/Songs\n");
  EXPECT_EQ(run.status, 0);
  run = Run({"My Sessions/Take.ptf"});
  EXPECT_EQ(Listing(run), "'" + work + "/My Sessions'\n");
  EXPECT_EQ(run.status, 0);
}

// Kinds and applications registered in a private desktop folder, recognised by content.
class CliKindTest : public CliTest {
 protected:
  // Rebuilds the environment from the XDG folder's variables, keeping only the LSAN_OPTIONS
  // entries from before.
  void Register(const std::vector<test::XdgFileType>& types,
                const std::vector<test::XdgApplication>& applications) {
    xdg = std::make_unique<test::XdgTestFolder>(types, applications);
    std::erase_if(environment,
                  [](const std::string& e) { return !e.starts_with("LSAN_OPTIONS="); });
    for (const auto& [name, value] : xdg->Environment()) environment.push_back(name + "=" + value);
  }
  std::unique_ptr<test::XdgTestFolder> xdg;
};

// Files named .data are recognised by their leading bytes. The output starts with the
// application's name and the kind, then the listing of the reader chosen by that pair.
TEST_F(CliKindTest, KindAndApplicationSelectAReaderWhateverTheName) {
  Register({{"application/x-test-fcp7", "Final Cut Pro Project File", {}, "FCP7PROJ"},
            {"application/x-test-logic", "Logic Pro 8 Project", {}, "LOGIC8"},
            {"application/x-test-fcpx", "Final Cut Pro Project", {}, "FCPXPROJ"}},
           {{"fcp7", "Final Cut Pro", {"application/x-test-fcp7"}},
            {"logic", "Logic Pro 9.1", {"application/x-test-logic"}},
            {"fcpx", "Final Cut Pro X", {"application/x-test-fcpx"}}});
  dir.Write("work/show.data", "FCP7PROJ" + Record("/b") + Record("/a"));
  dir.Write("work/Songs/song.data", "LOGIC8");
  dir.Write("work/clip.data", "FCPXPROJ" + std::string(1, '\0') + "file:///c.mov?rfile:");

  ProgramRun run = Run({"show.data"});
  EXPECT_EQ(run.out, "Final Cut Pro\nFinal Cut Pro Project File\n/Volumes/a\n/Volumes/b\n");
  EXPECT_EQ(run.status, 0);
  run = Run({"Songs/song.data"});
  EXPECT_EQ(run.out, "Logic Pro 9.1\nLogic Pro 8 Project\n" + work + "/Songs\n");
  EXPECT_EQ(run.status, 0);
  run = Run({"clip.data"});
  EXPECT_EQ(run.out, "Final Cut Pro X\nFinal Cut Pro Project\n/c.mov\n");
  EXPECT_EQ(run.status, 0);
}

// An application name that only starts with the expected one, such as "Final Cut Pro 7", selects
// no reader: both lines are printed and then the unknown-filetype error follows.
TEST_F(CliKindTest, AnApplicationThatIsNotExactlyNamedDoesNotSelect) {
  Register({{"application/x-test-fcp7", "Final Cut Pro Project File", {}, "FCP7PROJ"},
            {"application/x-test-stmp", "Multitrack Document", {}, "STMP"}},
           {{"fcp7", "Final Cut Pro 7", {"application/x-test-fcp7"}},
            {"stp", "Soundtrack Pro 3", {"application/x-test-stmp"}}});
  dir.Write("work/show.data", "FCP7PROJ" + Record("/a"));
  dir.Write("work/mix.stmp", "STMP");
  ProgramRun run = Run({"show.data"});
  EXPECT_EQ(run.out,
            "Final Cut Pro 7\nFinal Cut Pro Project File\n"
            "mediasweep: unknown session filetype - show.data\n"
            "Error processing \"show.data\".\n");
  EXPECT_EQ(run.status, 1);
  run = Run({"mix.stmp"});
  EXPECT_EQ(run.out,
            "Soundtrack Pro 3\nMultitrack Document\n"
            "mediasweep: unknown session filetype - mix.stmp\n"
            "Error processing \"mix.stmp\".\n");
  EXPECT_EQ(run.status, 1);
}

// With no application registered the first line is empty, and the .fcp extension picks the reader.
TEST_F(CliKindTest, AKindWithoutApplicationLeavesTheDecisionToTheExtension) {
  Register({{"application/x-test-fcp7", "Final Cut Pro Project File", {"*.fcp"}, ""}}, {});
  dir.Write("work/show.fcp", Record("/a"));
  ProgramRun run = Run({"show.fcp"});
  EXPECT_EQ(run.out, "\nFinal Cut Pro Project File\n/Volumes/a\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace mediasweep
