#include "App.h"
#include "platform/Failure.h"

namespace mediasweep {

namespace {

// The project's folder is what holds its media; the file itself is never read.
ResultList EnclosingFolder(const FileItem& item) {
  std::optional<FileItem> parent = item.Parent();
  if (!parent) throw NilObjectFailure("the session file has no parent folder");
  std::string path = parent->ShellPath();
  ResultList result;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\n', start);
    if (end == std::string::npos) {
      result.push_back(path.substr(start));
      break;
    }
    result.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

}  // namespace

ResultList App::LogicPro8Session(const FileItem& item) { return EnclosingFolder(item); }

ResultList App::ProToolsSession(const FileItem& item) { return EnclosingFolder(item); }

}  // namespace mediasweep
