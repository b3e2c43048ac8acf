#include "App.h"
#include "LineSplitting.h"
#include "platform/Failure.h"

namespace mediasweep {

namespace {

// The project's folder is what holds its media; the file itself is never read.
ResultList EnclosingFolder(const FileItem& item) {
  std::optional<FileItem> parent = item.Parent();
  if (!parent) throw NilObjectFailure("the session file has no parent folder");
  return SplitAtLineFeedsKeepingAll(parent->ShellPath());
}

}  // namespace

ResultList App::LogicPro8Session(const FileItem& item) { return EnclosingFolder(item); }

ResultList App::ProToolsSession(const FileItem& item) { return EnclosingFolder(item); }

}  // namespace mediasweep
