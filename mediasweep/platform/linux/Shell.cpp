/*
 * Runs a command line through a child shell whose output goes into a pipe, and collects that
 * output and the exit status. Start spawns the shell, makes the pipe's read end non-blocking and
 * opens a pidfd for the child. In modes 1 and 2 it registers the command with BackgroundCommands
 * and returns, leaving IsRunning or DoEvents to collect output; in any other mode it loops until
 * the command ends. A command counts as ended only when its pipe has closed and waitpid has reaped
 * the shell. A pending termination signal makes every running command be killed before
 * EndAsSignalled is called.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares pidfd_open without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Failure.h"
#include "platform/TerminationSignals.h"
#include "platform/linux/ShellSpawn.h"
#include "platform/linux/UniqueFd.h"

namespace mediasweep {

namespace {

// A normal exit gives its status, and a death by signal gives 128 plus the signal number: SIGKILL
// (9) gives 137. Anything else gives -1.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

struct Shell::Impl {
  explicit Impl(BackgroundCommands& commands) : background(commands) {}
  ~Impl() { Stop(); }

  BackgroundCommands& background;
  // 1 and 2 mean the command runs in the background; any other value makes Start wait for it.
  int mode = 0;
  pid_t pid = -1;
  UniqueFd outFd;
  UniqueFd exitFd;  // a pidfd: readable once the shell has ended
  bool running = false;
  // -1 until the shell is reaped, and it stays -1 when waitpid returns something other than the
  // shell's pid.
  int exitCode = -1;
  std::string output;

  void Start(const std::string& commandLine) {
    // Any earlier command is killed and reaped first, so one Impl never owns two children.
    Stop();
    output.clear();
    exitCode = -1;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw Failure(std::string("cannot create a pipe: ") + std::strerror(errno));
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    pid = SpawnShell(commandLine, writeEnd.Get());
    // The parent's copy of the write end is closed at once; otherwise the pipe would never report
    // end of file and the command would never count as ended.
    writeEnd.Reset();
    outFd = std::move(readEnd);
    running = true;
    // The shell is not reaped before its pidfd is taken, so the pid cannot have been reused.
    exitFd = UniqueFd(pidfd_open(pid, 0));

    // Non-blocking, so ReadSome stops at EAGAIN instead of waiting for more output.
    fcntl(outFd.Get(), F_SETFL, fcntl(outFd.Get(), F_GETFL) | O_NONBLOCK);
    if (mode == 1 || mode == 2) {
      background.running_.push_back(this);
      return;
    }
    // Waits in a poll rather than a blocking read, so a termination signal is acted on.
    for (;;) {
      background.EndIfSignalled(this);
      ReadSome();
      if (Reap(WNOHANG)) return;
      pollfd watch{outFd.Valid() ? outFd.Get() : exitFd.Get(), POLLIN, 0};
      // With the pipe closed and no pidfd, watch.fd is -1, so the poll watches nothing and waits 1
      // ms; the loop then retries waitpid about once a millisecond.
      PollUnlessSignalled(&watch, watch.fd < 0 ? 0 : 1, watch.fd < 0 ? 1 : -1);
    }
  }

  // Reads what the pipe holds; false once it has closed.
  bool ReadSome() {
    // Drains in 64 KiB chunks until EAGAIN, which returns true. End of file or any other error
    // closes the read end, and the loop then returns false.
    char buffer[65536];
    while (outFd.Valid()) {
      ssize_t n = read(outFd.Get(), buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return true;
      } else {
        outFd.Reset();
      }
    }
    return false;
  }

  // The command has ended when its pipe has closed and the shell has exited.
  bool Reap(int flags) {
    // The shell is not waited for while its pipe may still deliver output, so no output is lost
    // after the exit status is taken.
    if (!running || outFd.Valid()) return false;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, flags);
    } while (r < 0 && errno == EINTR);
    // 0 means the shell has not exited yet. A failed waitpid still finishes the command, with
    // exitCode -1.
    if (r == 0) return false;
    exitCode = r == pid ? StatusOf(status) : -1;
    Finish();
    return true;
  }

  void Finish() {
    running = false;
    pid = -1;
    outFd.Reset();
    exitFd.Reset();
    // Removes this command from the background list; nothing happens when it was not listed.
    std::erase(background.running_, this);
  }

  // A command still running when its runner goes away is killed, not waited for.
  void Stop() {
    if (!running) return;
    // -pid signals the process group whose id is pid, then the shell itself is signalled. The
    // blocking waitpid reaps it, so no zombie is left.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    outFd.Reset();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Finish();
  }

  // One non-blocking step: true only when the command ended during this call.
  bool Poll() {
    ReadSome();
    return Reap(WNOHANG);
  }
};

Shell::Shell(BackgroundCommands& background) : impl_(std::make_unique<Impl>(background)) {}
Shell::~Shell() = default;

void Shell::SetMode(int mode) { impl_->mode = mode; }
void Shell::Execute(const std::string& commandLine) { impl_->Start(commandLine); }

bool Shell::IsRunning() {
  // Polling here is what gathers a background command's output when DoEvents is not called.
  if (impl_->running) impl_->Poll();
  return impl_->running;
}

int Shell::ExitCode() const { return impl_->exitCode; }
const std::string& Shell::Result() const { return impl_->output; }

// Text made only of letters, digits and @%+=:,./_- comes back unchanged. Anything else is wrapped
// in single quotes, and each quote becomes '\''. For example it's becomes 'it'\''s', and empty
// text becomes ''.
std::string Shell::Quote(const std::string& text) {
  auto safe = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("@%+=:,./_-", c) != nullptr;
  };
  if (!text.empty() && std::all_of(text.begin(), text.end(), safe)) return text;
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// A name containing a slash is checked as a path. Otherwise each PATH entry is tried in turn, and
// an empty entry means the working folder. For example, "a::b" tries a, then ., then b. A match
// must be a regular file the caller may execute.
bool Shell::CanFind(const std::string& program) {
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return runnable(program);
  // The search path of /bin/sh when none is set.
  const char* set = std::getenv("PATH");
  const std::string path =
      set != nullptr ? set : "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  size_t start = 0;
  for (;;) {
    // find returns npos for the last entry, and the min turns that into the end of the text.
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string folder = path.substr(start, end - start);  // empty: the working folder
    if (runnable((folder.empty() ? "." : folder) + "/" + program)) return true;
    if (end == path.size()) return false;
    start = end + 1;
  }
}

// The waiting command is stopped first because a foreground command is never in running_. The list
// is copied because Stop erases each command from running_ while it is iterated.
void BackgroundCommands::EndIfSignalled(Shell::Impl* waiting) {
  const int signal = PendingTerminationSignal();
  if (signal == 0) return;
  if (waiting != nullptr) waiting->Stop();
  for (Shell::Impl* c : std::vector<Shell::Impl*>(running_)) c->Stop();
  EndAsSignalled(signal);
}

// Waits up to the given milliseconds, with a negative value treated as 0, for background commands.
// It returns as soon as one has ended, none remain, the deadline passes, or the poll fails with
// anything but EINTR. Output that arrives only appends to the result and does not end the wait.
void BackgroundCommands::DoEvents(int milliseconds) {
  EndIfSignalled();
  if (running_.empty()) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  for (;;) {
    EndIfSignalled();
    const std::vector<Shell::Impl*> commands = running_;
    std::vector<pollfd> fds;
    bool unwatched = false;
    for (Shell::Impl* c : commands) {
      if (c->outFd.Valid())
        fds.push_back({c->outFd.Get(), POLLIN, 0});
      else if (c->exitFd.Valid())
        fds.push_back({c->exitFd.Get(), POLLIN, 0});
      else
        unwatched = true;  // pipe closed, shell not yet ended, and no pidfd to wait on
    }
    // Rounded up, so 0.4 ms left becomes 1 ms rather than a zero-timeout busy loop.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
    if (unwatched) timeout = std::min(timeout, 1);
    if (PollUnlessSignalled(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

    EndIfSignalled();
    bool ended = false;
    // Poll comes before ||, so every command is polled even after one has ended.
    for (Shell::Impl* c : commands) ended = c->Poll() || ended;
    if (ended || running_.empty() || Clock::now() >= deadline) return;
  }
}

}  // namespace mediasweep
