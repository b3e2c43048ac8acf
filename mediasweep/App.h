#pragma once
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ResultList.h"
#include "VersionData.h"
#include "platform/FileItem.h"
#include "platform/FileTypes.h"
#include "platform/Shell.h"
#include "platform/TextStream.h"

namespace mediasweep {

// Ends the run with a status; not a failure.
struct RunEnded {
  int status;
};

class App {
 public:
  App(std::ostream& out, FileTypes& types, int stageCode = kVersionData.StageCode);

  bool ExcludeCaches = false;
  bool ExcludeRenders = false;
  bool IncludeReferencedFiles = false;
  int StageCode;
  VersionData Version{};

  // Start-up records the program's version data, its stage among them.
  void RecordVersionData(const VersionData& data);

  int64_t Event_Run(const std::vector<std::string>& arguments);
  bool Event_UnhandledException(const std::exception& failure);

  std::string dirname(const std::string& path);
  std::string Extension(const std::string& path);
  ResultList FCPX_Bundle(const std::string& libraryPath);
  ResultList FCPX_Project(const std::string& commandOutput);
  ResultList FCP_XMLExport(TextStream& stream);
  ResultList FCP_XMLSession(TextStream& stream);
  ResultList FinalCutProSession(TextStream& stream);
  ResultList FinalCutProSession1(TextStream& stream);
  ResultList FinalCutProSessionBad(TextStream& stream);
  ResultList FinalCutProSessionNew(const FileItem& item);
  ResultList LiveSession(TextStream& stream);
  ResultList LiveSessionOld(const FileItem& item);
  ResultList LogicPro8Session(const FileItem& item);
  ResultList MediaSweep(const std::string& path);
  ResultList PPCS6_XMLSession(const std::string& folder, TextStream& stream);
  ResultList ProToolsSession(const FileItem& item);
  ResultList SoundTrackProSession(TextStream& stream);

  void DoEvents(int milliseconds);
  // Runs a command line in the given runner mode and lets events run in pauses of the given
  // length until it has ended. A command that cannot be found raises a Failure that names it:
  // one of `programs` missing before the start, or the shell's status 127.
  struct CommandRun {
    int exitCode;
    std::string output;
  };
  CommandRun RunAndWait(const std::string& commandLine, int mode, int pauseMilliseconds,
                        std::initializer_list<std::string_view> programs = {});
  void Print(std::string_view text);   // one line feed after the text
  [[noreturn]] void Quit(int status);  // throws RunEnded

 private:
  std::string URLToPath(const std::string& url);

  std::ostream& out_;
  FileTypes& types_;
  BackgroundCommands background_;
};

}  // namespace mediasweep
