#include "platform/Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/Failure.h"

extern char** environ;

namespace mediasweep {

namespace {

std::vector<Shell::Impl*>& Background() {
  static std::vector<Shell::Impl*> running;
  return running;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

struct Shell::Impl {
  int mode = 0;
  pid_t pid = -1;
  int outFd = -1;
  int exitFd = -1;  // a pidfd: readable once the shell has ended
  bool running = false;
  int exitCode = -1;
  std::string output;

  ~Impl() { Stop(); }

  void Start(const std::string& commandLine) {
    Stop();
    output.clear();
    exitCode = -1;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw Failure(std::string("cannot create a pipe: ") + std::strerror(errno));
    // Everything the child needs is prepared before fork: only async-signal-safe calls follow it.
    const char* argv[] = {"sh", "-c", commandLine.c_str(), nullptr};
    pid_t child = fork();
    if (child < 0) {
      int error = errno;
      close(fds[0]);
      close(fds[1]);
      throw Failure(std::string("cannot start /bin/sh: ") + std::strerror(error));
    }
    if (child == 0) {
      // Own process group, so that stopping the command reaches every process of its pipe.
      setpgid(0, 0);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      dup2(fds[1], STDOUT_FILENO);
      // Standard error is discarded: nothing may reach the program's own output streams.
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
      }
      syscall(SYS_close_range, 3U, ~0U, 0U);
      execve("/bin/sh", const_cast<char**>(argv), environ);
      _exit(127);
    }
    setpgid(child, child);
    close(fds[1]);
    pid = child;
    outFd = fds[0];
    running = true;
    exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    if (mode == 1 || mode == 2) {
      fcntl(outFd, F_SETFL, fcntl(outFd, F_GETFL) | O_NONBLOCK);
      Background().push_back(this);
      return;
    }
    while (ReadSome()) {
    }
    Reap(0);
  }

  // Reads what the pipe holds; false once it has closed.
  bool ReadSome() {
    char buffer[65536];
    while (outFd >= 0) {
      ssize_t n = read(outFd, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return true;
      } else {
        CloseFd(outFd);
      }
    }
    return false;
  }

  // The command has ended when its pipe has closed and the shell has exited.
  bool Reap(int flags) {
    if (!running || outFd >= 0) return false;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, flags);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    exitCode = r == pid ? StatusOf(status) : -1;
    Finish();
    return true;
  }

  void Finish() {
    running = false;
    pid = -1;
    CloseFd(outFd);
    CloseFd(exitFd);
    auto& list = Background();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  // A command still running when its runner goes away is killed, not waited for.
  void Stop() {
    if (!running) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    CloseFd(outFd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Finish();
  }

  bool Poll() {
    ReadSome();
    return Reap(WNOHANG);
  }
};

Shell::Shell() : impl_(std::make_unique<Impl>()) {}
Shell::~Shell() = default;

void Shell::SetMode(int mode) { impl_->mode = mode; }
void Shell::Execute(const std::string& commandLine) { impl_->Start(commandLine); }

bool Shell::IsRunning() {
  if (impl_->running) impl_->Poll();
  return impl_->running;
}

int Shell::ExitCode() const { return impl_->exitCode; }
const std::string& Shell::Result() const { return impl_->output; }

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

void DoEvents(int milliseconds) {
  if (Background().empty()) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  for (;;) {
    std::vector<Shell::Impl*> commands = Background();
    std::vector<pollfd> fds;
    bool unwatched = false;
    for (Shell::Impl* c : commands) {
      if (c->outFd >= 0)
        fds.push_back({c->outFd, POLLIN, 0});
      else if (c->exitFd >= 0)
        fds.push_back({c->exitFd, POLLIN, 0});
      else
        unwatched = true;  // pipe closed, shell not yet ended, and no pidfd to wait on
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
    if (unwatched) timeout = std::min(timeout, 1);
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

    bool ended = false;
    for (Shell::Impl* c : commands) ended = c->Poll() || ended;
    if (ended || Background().empty() || Clock::now() >= deadline) return;
  }
}

}  // namespace mediasweep
