#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App.h"
#include "LineSplitting.h"
#include "platform/FileItem.h"
#include "platform/Shell.h"

namespace mediasweep {

namespace {

constexpr const char* kOriginalMedia = "Original Media";

}  // namespace

ResultList App::FCPX_Bundle(const std::string& libraryPath) {
  ResultList result;
  std::set<std::string> seen;

  const std::optional<FileItem> library = FileItem::FromPosixPath(libraryPath);
  if (IncludeReferencedFiles && library) {
    // The library goes to the shell as one literal word, and absolute, so find never takes it
    // for an option. -H follows a library given through a link, and no link below it, so link
    // loops cannot trap the search.
    const CommandRun found =
        RunAndWait("find -H " + Shell::Quote(library->PosixPath()) + " -name '" + kOriginalMedia +
                       "' 2>/dev/null | grep '" + kOriginalMedia + "$'",
                   0, 10, {"find", "grep"});

    // A folder name holding a line break can make a line that names a folder elsewhere; only
    // lines within the library are taken.
    const std::string& root = library->PosixPath();
    const std::string inside = root == "/" ? root : root + "/";
    const std::vector<std::string> lines = SplitAtAnyLineBreak(found.output);
    for (const std::string& line : lines) {
      if (line.find(kOriginalMedia) == std::string::npos || !line.starts_with('/')) continue;
      if (line != root && !line.starts_with(inside)) continue;
      const std::optional<FileItem> folder = FileItem::FromPosixPath(line);
      if (!folder || folder->Count() < 2) continue;
      for (int i = 1; i <= folder->Count(); ++i) {
        const std::optional<FileItem> entry = folder->TrueItem(i);
        if (!entry || !entry->IsLink()) continue;
        // A link whose target is missing resolves to the path it holds, so offline media is
        // listed too and the run goes on. An entry removed meanwhile is passed over.
        const std::optional<FileItem> target = folder->Item(i);
        const std::string targetPath = target ? target->PosixPath() : entry->PosixPath();
        if (targetPath == entry->PosixPath()) continue;
        if (seen.insert(targetPath).second) result.push_back(targetPath);
        DoEvents(10);
      }
    }
  }

  if (result.empty()) result.push_back(libraryPath);
  return result;
}

}  // namespace mediasweep
