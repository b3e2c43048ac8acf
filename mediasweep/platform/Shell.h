#pragma once
#include <memory>
#include <string>
#include <vector>

namespace mediasweep {

class BackgroundCommands;

// Runs one command line through /bin/sh. Mode 0 waits for the command in Execute; modes 1 and 2
// start it in the background, and its output is collected while the events pause runs.
class Shell {
 public:
  explicit Shell(BackgroundCommands& background);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  void SetMode(int mode);
  void Execute(const std::string& commandLine);
  bool IsRunning();
  int ExitCode() const;               // of the last command of a pipe
  const std::string& Result() const;  // the whole output read so far

  // Quotes a text as one word that the shell takes literally.
  static std::string Quote(const std::string& text);
  // Whether the shell would find a program of this name on its search path.
  static bool CanFind(const std::string& program);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The commands running in the background, the only source of events. One serves the whole run
// and outlives every Shell that uses it.
class BackgroundCommands {
 public:
  BackgroundCommands() = default;
  BackgroundCommands(const BackgroundCommands&) = delete;
  BackgroundCommands& operator=(const BackgroundCommands&) = delete;

  // Lets pending events run for up to the given time: reads the output of the background
  // commands that are running and returns when one ends or the time is up; returns at once when
  // none runs.
  void DoEvents(int milliseconds);

 private:
  // After a termination signal: ends `waiting` and every background command, each with its
  // process group, then the program as the signal asks.
  void EndIfSignalled(Shell::Impl* waiting = nullptr);

  friend struct Shell::Impl;
  std::vector<Shell::Impl*> running_;
};

}  // namespace mediasweep
