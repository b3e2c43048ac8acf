/*
 * SpawnShell starts one child per call. SpawnSetup's constructor fills the posix_spawn attributes
 * and file actions. Spawn then runs /bin/sh -c with the command line and an environment whose
 * LC_ALL is forced to C. The destructor frees both objects whether Spawn returns or throws. The
 * posix_spawn functions return an error number instead of setting errno, and the first nonzero one
 * becomes a Failure.
 */
#include "platform/linux/ShellSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/Failure.h"

extern char** environ;

namespace mediasweep {

namespace {

// Takes the error number a posix_spawn function returned; it never returns.
[[noreturn]] void CannotStart(int error) {
  throw Failure(std::string("cannot start /bin/sh: ") + std::strerror(error));
}

// The process group lets stopping the command reach every process of its pipe.
class SpawnSetup {
 public:
  // File actions run in the child in the order added. outputFd is copied to 1 before /dev/null is
  // opened on 0, so an outputFd of 0 is not lost. Closing from 3 also closes outputFd itself once
  // its copy on 1 exists.
  explicit SpawnSetup(int outputFd) {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    int error = posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // A group id of 0 makes the child lead a new group whose id is its own pid.
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes_, 0);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes_, &none);
    // An ignored SIGPIPE would survive exec; setting it back to its default lets a pipe stage end
    // when its reader goes away.
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes_, &pipeSignal);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions_, outputFd, STDOUT_FILENO);
    if (error == 0)
      error = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDWR, 0);
    if (error == 0)
      error = posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDERR_FILENO);
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // A constructor that throws gets no destructor call, so both objects are freed here before the
    // Failure leaves.
    if (error != 0) {
      Release();
      CannotStart(error);
    }
  }
  ~SpawnSetup() { Release(); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  pid_t Spawn(const std::string& commandLine) {
    const char* argv[] = {"sh", "-c", commandLine.c_str(), nullptr};
    // Paths are bytes, not text: in a UTF-8 locale grep drops every line that is not valid
    // UTF-8, and with it the media of a folder whose name holds a Latin-1 byte.
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "LC_ALL=", 7) != 0) environment.push_back(*e);
    }
    environment.push_back(const_cast<char*>("LC_ALL=C"));
    environment.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/bin/sh", &actions_, &attributes_,
                                  const_cast<char**>(argv), environment.data());
    if (error != 0) CannotStart(error);
    return pid;
  }

 private:
  // The flag keeps the objects from being destroyed twice.
  void Release() {
    if (released_) return;
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
    released_ = true;
  }

  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  bool released_ = false;
};

}  // namespace

pid_t SpawnShell(const std::string& commandLine, int outputFd) {
  SpawnSetup setup(outputFd);
  return setup.Spawn(commandLine);
}

}  // namespace mediasweep
