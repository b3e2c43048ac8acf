/*
 * Exercises Shell, with one BackgroundCommands per test. By default Execute returns after the
 * command has ended. After SetMode(1) or SetMode(2) it returns at once, and output is gathered
 * while DoEvents runs. The checks cover large output, exit statuses, which streams and descriptors
 * the command gets, several commands sharing one loop, reuse and destruction of a Shell, and
 * quoting. NoChildren and OpenFds confirm that finished or abandoned commands leave no child
 * process or descriptor behind.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace mediasweep {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Drives the shared loop in 25 ms slices until the command ends; a command that never ends hangs
// here.
void WaitFor(Shell& shell, BackgroundCommands& background) {
  while (shell.IsRunning()) background.DoEvents(25);
}

// The iterator's own descriptor is counted on every call, so two counts still compare equal.
int OpenFds() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// No child of this process is left, running or unreaped.
bool NoChildren() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

class ShellTest : public ::testing::Test {
 protected:
  BackgroundCommands background;
};

// 8388608 is 8 × 1024 × 1024 bytes of 'x', far more than a pipe holds, so the output must be
// drained while the command still runs.
const char* kEightMegabytes = "head -c 8388608 /dev/zero | tr '\\0' x";

TEST_F(ShellTest, WaitingModeCollectsLargeOutput) {
  Shell shell(background);
  shell.Execute(kEightMegabytes);
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_EQ(shell.ExitCode(), 0);
  EXPECT_EQ(shell.Result(), std::string(8388608, 'x'));
}

TEST_F(ShellTest, BackgroundModeCollectsLargeOutputWhileEventsRun) {
  for (int mode : {1, 2}) {
    Shell shell(background);
    shell.SetMode(mode);
    shell.Execute(kEightMegabytes);
    WaitFor(shell, background);
    EXPECT_EQ(shell.ExitCode(), 0);
    EXPECT_EQ(shell.Result().size(), 8388608u);
    EXPECT_EQ(shell.Result().find_first_not_of('x'), std::string::npos);
  }
  // Checked after both modes: each finished command was also reaped.
  EXPECT_TRUE(NoChildren());
}

TEST_F(ShellTest, BackgroundStartReturnsAtOnceAndEventsReturnWhenItEnds) {
  Shell shell(background);
  shell.SetMode(1);
  auto start = Clock::now();
  shell.Execute("sleep 1; echo done");
  // 0.8 s stays under the command's 1 s sleep, so a pass shows Execute did not wait for it.
  EXPECT_LT(SecondsSince(start), 0.8);
  EXPECT_TRUE(shell.IsRunning());

  background.DoEvents(20);  // bounded by its time, not by the command
  EXPECT_LT(SecondsSince(start), 0.8);
  EXPECT_TRUE(shell.IsRunning());

  background.DoEvents(60000);  // returns once the command has ended
  EXPECT_LT(SecondsSince(start), 30);
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_EQ(shell.Result(), "done\n");
  EXPECT_TRUE(NoChildren());
}

TEST_F(ShellTest, EventsReturnAtOnceWhenNothingRuns) {
  auto start = Clock::now();
  // If each call waited its 10 ms, the loop would take 100 s; under 1 s shows DoEvents returns at
  // once with nothing registered.
  for (int i = 0; i < 10000; ++i) background.DoEvents(10);
  EXPECT_LT(SecondsSince(start), 1.0);
}

TEST_F(ShellTest, ExitCodeIsTheShells) {
  // The status is the last pipe stage's, 127 means the command was not found, and a shell killed
  // by signal 9 gives 128 + 9 = 137.
  const std::pair<const char*, int> cases[] = {
      {"true", 0},
      {"exit 3", 3},
      {"true | false", 1},
      {"false | true", 0},
      {"printf 'a\\nb\\n' | grep -q zzz", 1},
      {"no-such-command-here", 127},
      {"kill -9 $$", 137},
  };
  for (int mode : {0, 1}) {
    for (const auto& [command, status] : cases) {
      Shell shell(background);
      shell.SetMode(mode);
      shell.Execute(command);
      WaitFor(shell, background);
      EXPECT_EQ(shell.ExitCode(), status) << command << " in mode " << mode;
    }
  }
}

TEST_F(ShellTest, OnlyStandardOutputIsCollected) {
  Shell shell(background);
  shell.Execute("echo out; echo err >&2; ls /no/such/path");
  EXPECT_EQ(shell.Result(), "out\n");
}

TEST_F(ShellTest, CommandsReadNothingAndInheritNoDescriptors) {
  int unrelated = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(unrelated, 3);
  Shell shell(background);
  // cat reads /dev/null and ends at once without output; listing the shell's own descriptors ($$)
  // shows only 0, 1 and 2, so neither `unrelated` nor the output pipe's read end reached it.
  shell.Execute("cat; ls /proc/$$/fd");
  close(unrelated);
  EXPECT_EQ(shell.Result(), "0\n1\n2\n");
}

TEST_F(ShellTest, CommandThatClosesItsOutputStillRunsUntilItExits) {
  Shell shell(background);
  shell.SetMode(1);
  // Standard output closes long before the exit, yet the status is still 4, so the command's end
  // is judged by the process and not by end of output.
  shell.Execute("echo early; exec >&-; sleep 0.2; exit 4");
  WaitFor(shell, background);
  EXPECT_EQ(shell.ExitCode(), 4);
  EXPECT_EQ(shell.Result(), "early\n");
}

TEST_F(ShellTest, SeveralBackgroundCommandsAndReuse) {
  // Both Shells share one BackgroundCommands, which must serve them together.
  Shell a(background), b(background);
  a.SetMode(1);
  b.SetMode(1);
  a.Execute("sleep 0.1; echo a");
  b.Execute("echo b");
  while (a.IsRunning() || b.IsRunning()) background.DoEvents(25);
  EXPECT_EQ(a.Result(), "a\n");
  EXPECT_EQ(b.Result(), "b\n");

  // A Shell whose command has ended can run another; the result and status are those of the new
  // command only.
  b.Execute("echo again; exit 2");
  WaitFor(b, background);
  EXPECT_EQ(b.Result(), "again\n");
  EXPECT_EQ(b.ExitCode(), 2);
}

TEST_F(ShellTest, RunnerGoneWhileRunningLeavesNothingBehind) {
  int fdsBefore = OpenFds();
  auto start = Clock::now();
  {
    Shell shell(background);
    shell.SetMode(1);
    // The scope ends while both stages still sleep.
    shell.Execute("sleep 30 | sleep 30");
    background.DoEvents(10);
  }
  {
    Shell shell(background);
    shell.SetMode(2);
    shell.Execute("echo x");
    shell.Execute("sleep 30");  // replaces the first command
  }
  // Both scopes end far sooner than the sleeps would. The elapsed time, NoChildren and the
  // unchanged descriptor count show that destroying a Shell ends, reaps and closes what it
  // started.
  EXPECT_LT(SecondsSince(start), 10);
  EXPECT_TRUE(NoChildren());
  EXPECT_EQ(OpenFds(), fdsBefore);
  // No command is left registered, so this returns at once instead of after 1000 ms.
  background.DoEvents(1000);
  EXPECT_LT(SecondsSince(start), 10);
}

TEST_F(ShellTest, QuoteRoundTripsHostileText) {
  const std::string texts[] = {
      "plain",      "",          "with space",  "it's",      "\"double\"", "$HOME",
      "$(echo no)", "`echo no`", "back\\slash", "new\nline", "-n",         "--help",
      "*",          "a;b|c&d",   "'",           "''",        "tab\there",  "\xC3\xA9t\xC3\xA9",
      "!x",         "~root",     "{a,b}",
  };
  for (const std::string& text : texts) {
    Shell shell(background);
    // The quoted text goes to printf %s as one argument. Getting it back unchanged shows that no
    // quote, $, backquote, glob, leading dash or non-ASCII byte was taken as syntax.
    shell.Execute("printf %s " + Shell::Quote(text));
    EXPECT_EQ(shell.Result(), text) << Shell::Quote(text);
    EXPECT_EQ(shell.ExitCode(), 0) << Shell::Quote(text);
  }
  // Text made only of ordinary path characters stays unquoted, while a space brings single quotes.
  EXPECT_EQ(Shell::Quote("/Volumes/Media/a.mov"), "/Volumes/Media/a.mov");
  EXPECT_EQ(Shell::Quote("a b"), "'a b'");
}

}  // namespace
}  // namespace mediasweep
