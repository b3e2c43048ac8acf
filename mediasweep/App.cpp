#include "App.h"

#include "platform/Failure.h"
#include "platform/Shell.h"

namespace mediasweep {

App::App(std::ostream& out, FileTypes& types, int stageCode)
    : StageCode(stageCode), out_(out), types_(types) {}

void App::RecordVersionData(const VersionData& data) {
  Version = data;
  StageCode = data.StageCode;
}

int64_t App::Event_Run(const std::vector<std::string>& arguments) {
  std::string path;
  if (arguments.size() < 2) {
    Print("Invalid arguments.");
    Quit(1);
  }
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-c") {
      ExcludeCaches = true;
    } else if (argument == "-r") {
      ExcludeRenders = true;
    } else if (argument == "-a") {
      IncludeReferencedFiles = true;
    } else {
      // The dispatcher resolves the path shell-style, where a backslash escapes the next character.
      path.clear();
      for (char c : argument) {
        path += c;
        if (c == '\\') path += '\\';
      }
    }
  }

  ResultList result = MediaSweep(path);
  if (result.empty() || result.front() == "Err") {
    Print("Error processing \"" + path + "\".");
    Quit(1);
  }
  // The entries joined by line feeds in one print, written entry by entry so a long list is
  // not copied once more.
  for (const std::string& entry : result) out_ << entry << '\n';
  Quit(0);
}

bool App::Event_UnhandledException(const std::exception& failure) {
  Print("Something foul has occurred");
  Print(failure.what());
  Quit(1);
}

void App::DoEvents(int milliseconds) { background_.DoEvents(milliseconds); }

namespace {
// The shell's status for a command it cannot find.
constexpr int kCommandNotFound = 127;
}  // namespace

App::CommandRun App::RunAndWait(const std::string& commandLine, int mode, int pauseMilliseconds,
                                std::initializer_list<std::string_view> programs) {
  // A pipe's status is that of its last command, so a missing first command (strings, find)
  // would pass for a command that found nothing.
  auto requireAll = [&] {
    for (std::string_view program : programs) {
      if (!Shell::CanFind(std::string(program)))
        throw Failure("command not found: " + std::string(program));
    }
  };
  requireAll();
  Shell shell(background_);
  shell.SetMode(mode);
  shell.Execute(commandLine);
  do {
    DoEvents(pauseMilliseconds);
  } while (shell.IsRunning());
  if (shell.ExitCode() == kCommandNotFound) {
    requireAll();
    throw Failure("command not found in: " + commandLine);
  }
  return {shell.ExitCode(), shell.Result()};
}

void App::Print(std::string_view text) { out_ << text << '\n'; }

void App::Quit(int status) {
  out_.flush();
  throw RunEnded{status};
}

}  // namespace mediasweep
