#include <algorithm>
#include <string_view>

#include "App.h"
#include "DistinctEntries.h"
#include "HFSToPath.h"
#include "MarkerScans.h"
#include "StringsPipeline.h"

namespace mediasweep {

namespace {
constexpr std::string_view kPathRecordMarkers[] = {
    std::string_view("\xFC\x00\x02\x00", 4),
    std::string_view("\x11\x00\x02\x00", 4),
};

// A path line names at least a volume and a folder, each three bytes or more.
bool IsNoPath(std::string_view line) {
  constexpr size_t kShortestName = 3;
  const size_t first = line.find(':');
  if (first == std::string_view::npos || first < kShortestName) return true;
  const size_t second = std::min(line.find(':', first + 1), line.size());
  return second - first - 1 < kShortestName;
}
}  // namespace

ResultList App::LiveSession(TextStream& stream) {
  DistinctEntries found;
  {
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    // The entries are sorted at the end, so the two passes may share one sweep.
    ScanLengthPrefixedInOneSweep(file->View(), kPathRecordMarkers,
                                 [&](const LengthPrefixed& record) {
                                   // A length that runs past the end takes what is left, and the
                                   // pass ends.
                                   found.Add(HFSToPath(record.value));
                                   DoEvents(10);
                                   return record.valueAt + record.length;
                                 });
  }  // the file is let go before the list is built
  return found.TakeSorted();
}

ResultList App::LiveSessionOld(const FileItem& item) {
  return StringsPipelinePaths(*this, item, "grep :", IsNoPath);
}

}  // namespace mediasweep
