#pragma once
// Helpers shared by the tests: a stand-in for the desktop's file types, an
// in-process run of the application object and a run of the real program.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "App.h"
#include "platform/FileTypes.h"
#include "testing/TempDir.h"

extern char** environ;

namespace mediasweep::test {

// Kinds and applications by absolute path, with defaults for every other file.
class FakeFileTypes : public FileTypes {
 public:
  std::string defaultKind = "Document";
  std::optional<std::string> defaultApplication;
  std::map<std::string, std::string> kinds;
  std::map<std::string, std::optional<std::string>> applications;
  int applicationQueries = 0;

  std::string Kind(const FileItem& file) override {
    auto it = kinds.find(file.PosixPath());
    return it == kinds.end() ? defaultKind : it->second;
  }
  std::optional<std::string> ApplicationName(const FileItem& file) override {
    ++applicationQueries;
    auto it = applications.find(file.PosixPath());
    return it == applications.end() ? defaultApplication : it->second;
  }
};

// The ids of the unprivileged user "nobody", looked up before any fork.
struct Unprivileged {
  uid_t uid = 0;
  gid_t gid = 0;
};
inline Unprivileged NobodyIds() {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  return {nobody->pw_uid, nobody->pw_gid};
}

// In a forked child: drops root for "nobody", so permission checks hold even where the tests run
// as root. Does nothing for an unprivileged process.
inline bool DropRootInChild(const Unprivileged& ids) {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(ids.gid) == 0 && setuid(ids.uid) == 0;
}

// Runs a check in a child that holds no root rights; gives 0 when the check held, 1 when it did
// not, 2 when the rights could not be dropped.
inline int CheckUnprivileged(const std::function<bool()>& check) {
  const Unprivileged ids = NobodyIds();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) _exit(!DropRootInChild(ids) ? 2 : check() ? 0 : 1);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

struct AppRun {
  std::string out;
  int status = -1;
};

// Runs Event_Run in-process the way the program's entry does, failures included.
inline AppRun RunApp(App& app, std::ostringstream& out, const std::vector<std::string>& arguments) {
  AppRun run;
  try {
    app.Event_Run(arguments);
  } catch (const RunEnded& ended) {
    run.status = ended.status;
  } catch (const std::exception& failure) {
    try {
      app.Event_UnhandledException(failure);
    } catch (const RunEnded& ended) {
      run.status = ended.status;
    }
  }
  run.out = out.str();
  return run;
}

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

// This process's environment with the given assignments in place of its own.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& assignments) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) result.emplace_back(*e);
  for (const std::string& assignment : assignments) {
    const std::string name = assignment.substr(0, assignment.find('='));
    std::erase_if(result, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
    result.push_back(assignment);
  }
  return result;
}

// The argument and environment arrays that execve takes, built before fork so the child only
// reads them.
struct ExecVectors {
  ExecVectors(const std::vector<std::string>& args, const std::vector<std::string>& assignments)
      : arguments(args), environment(EnvironmentWith(assignments)) {
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  ExecVectors(const ExecVectors&) = delete;
  ExecVectors& operator=(const ExecVectors&) = delete;

  std::vector<std::string> arguments, environment;  // what argv and envp point into
  std::vector<char*> argv, envp;
};

// Starts a program with the given arguments (argv[0] included), extra environment assignments
// and working folder, its standard streams on /dev/null; the caller waits for it.
inline pid_t StartProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment,
                          const std::string& workingFolder) {
  ExecVectors exec(arguments, environment);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (chdir(workingFolder.c_str()) != 0) _exit(126);
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  return pid;
}

// Runs a program with the given arguments (argv[0] included), extra environment assignments and
// working folder, and collects both output streams while it runs. Unprivileged runs it without
// root rights (status 126 when they cannot be dropped).
inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment = {},
                             const std::string& workingFolder = "", bool unprivileged = false) {
  const Unprivileged ids = unprivileged ? NobodyIds() : Unprivileged{};
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  ExecVectors exec(arguments, environment);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (unprivileged && !DropRootInChild(ids)) _exit(126);
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);

  ProgramRun run;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

// Runs the real program in a working folder of its own, with a desktop database in which nothing
// is registered, so no application names any file and the extension decides.
class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xdg = dir.MakeFolder(".xdg");
    environment = {"XDG_DATA_HOME=" + xdg, "XDG_DATA_DIRS=" + xdg, "XDG_CONFIG_HOME=" + xdg,
                   "XDG_CONFIG_DIRS=" + xdg, "HOME=" + xdg,
                   // The desktop libraries keep caches for the life of the process.
                   "LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                       dir.Write(".lsan",
                                 "leak:libgio-2.0.so\nleak:libglib-2.0.so\n"
                                 "leak:libgobject-2.0.so\n")};
    work = dir.MakeFolder("work");
  }

  ProgramRun Run(std::vector<std::string> arguments, bool unprivileged = false) {
    arguments.insert(arguments.begin(), MEDIASWEEP_BIN);
    ProgramRun run = RunProgram(arguments, environment, work, unprivileged);
    EXPECT_EQ(run.err, "") << "standard error must stay empty";
    return run;
  }

  // What follows the two diagnostic lines: no application (an empty line), then the kind.
  static std::string Listing(const ProgramRun& run) {
    const size_t first = run.out.find('\n');
    const size_t second = run.out.find('\n', first + 1);
    EXPECT_EQ(first, 0u) << "first diagnostic line should be empty: " << run.out;
    EXPECT_GT(second, 1u) << "the kind should be named: " << run.out;
    return second == std::string::npos ? "" : run.out.substr(second + 1);
  }

  TempDir dir;
  std::string work;
  std::vector<std::string> environment;
};

}  // namespace mediasweep::test
