#include "StringsPipeline.h"

#include <string>

#include "LineSplitting.h"
#include "StringsLineToPath.h"

namespace mediasweep {

namespace {

// strings is given only a regular file or a folder: a FIFO would keep it waiting for ever and a
// device may never end, so for those the command prints nothing, as for a file it cannot read.
// The shell path is absolute and quoted, so no file name is read as an option or as syntax.
std::string CommandLine(const FileItem& file, std::string_view filters) {
  const std::string path = file.ShellPath();
  return "{ test -f " + path + " || test -d " + path + "; } && strings " + path + " | " +
         std::string(filters);
}

}  // namespace

ResultList StringsPipelinePaths(App& app, const FileItem& file, std::string_view filters,
                                bool (*namesNoPath)(std::string_view line)) {
  const App::CommandRun strings =
      app.RunAndWait(CommandLine(file, filters), 2, 25, {"strings", "grep"});
  ResultList lines = SplitAtLineFeedsKeepingAll(strings.output);
  app.DoEvents(25);
  std::erase_if(lines, [&](const std::string& line) { return namesNoPath(line); });
  for (std::string& line : lines) line = StringsLineToPath(line);
  return lines;
}

}  // namespace mediasweep
