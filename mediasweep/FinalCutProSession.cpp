#include <algorithm>
#include <string_view>

#include "App.h"
#include "DistinctEntries.h"
#include "HFSToPath.h"
#include "MarkerScans.h"
#include "StringsPipeline.h"

namespace mediasweep {

namespace {
constexpr std::string_view kPosixPathMarker[] = {std::string_view("\x00\x12\x00", 3)};
// One pass each, in this order.
constexpr std::string_view kFixedMarkers[] = {
    std::string_view("\x00\x00\x85\xED\x00\x02\x00", 7),
    std::string_view("\x00\x00\x19\xA5\x00\x02\x00", 7),
};

struct MarkerPair {
  std::string_view start;
  std::string_view end;
};
// One pass each, in this order. The third pass repeats the second's pair, so each text the
// second pass takes stands twice in the list.
constexpr MarkerPair kMarkerPairs[] = {
    {std::string_view("\x00\x02\x00\x7F", 4), std::string_view("\x00\x00\x0E\x00", 4)},
    {std::string_view("\x00\x02\x00\x76", 4), std::string_view("\x00\x0E\x00\x24", 4)},
    {std::string_view("\x00\x02\x00\x76", 4), std::string_view("\x00\x0E\x00\x24", 4)},
    {std::string_view("\x00\x02\x00\x60", 4), std::string_view("\x00\x0E\x00\x2A", 4)},
    {std::string_view("\x00\x02\x00\x66", 4), std::string_view("\x00\x0E\x00\x34", 4)},
    {std::string_view("\x00\x02\x00\x6D", 4), std::string_view("\x00\x00\x0E\x00", 4)},
};

constexpr std::string_view kRenderFiles = "Render Files";

// What the pipeline lets through that still names no path: nothing before or after the first
// colon, or a time code such as 01:00:00:00.
bool IsNoPath(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return true;
  if (colon + 1 == line.size() || line[colon + 1] == ':') return true;
  return line.size() == 11 && std::count(line.begin(), line.end(), ':') == 3;
}
}  // namespace

ResultList App::FinalCutProSession(TextStream& stream) {
  DistinctEntries found;
  {
    std::string entry;
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    const std::string_view bytes = file->View();
    ScanLengthPrefixed(bytes, kPosixPathMarker, [&](const LengthPrefixed& record) {
      DoEvents(10);
      // Only a value that is an absolute path counts; else the search goes on after the marker.
      if (record.valueAt >= bytes.size() || bytes[record.valueAt] != '/') return record.valueAt - 1;
      entry = "/Volumes";
      std::string_view rest = record.value;
      for (size_t nul; (nul = rest.find('\0')) != std::string_view::npos;) {
        entry += rest.substr(0, nul);
        rest.remove_prefix(nul + 1);
      }
      entry += rest;
      found.Add(entry);
      // Resumes on the path's last byte, so a marker that starts there is still found.
      return record.valueAt + record.length - 1;
    });
  }  // the file is let go before the list is built

  // Sorting, dropping the render files and then the repeats gives what dropping the render
  // files from the sorted distinct entries gives.
  ResultList result = found.TakeSorted();
  if (ExcludeRenders) RemoveEntriesContaining(result, kRenderFiles);
  return result;
}

ResultList App::FinalCutProSession1(TextStream& stream) {
  DistinctEntries found;
  {
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    ScanLengthPrefixed(file->View(), kFixedMarkers, [&](const LengthPrefixed& record) {
      // A marker with no length byte gives "/Volumes/"; nothing after it can hold another marker.
      found.Add(HFSToPath(record.value));
      DoEvents(10);
      // Resumes inside the record, four bytes before its end, so a marker among the path's last
      // four bytes is still found.
      return record.markerAt + 4 + record.length;
    });
  }  // the file is let go before the list is built

  // Render files go whatever the options say; dropping them from the sorted distinct entries
  // gives what sorting, dropping them and then the repeats gives.
  ResultList result = found.TakeSorted();
  RemoveEntriesContaining(result, kRenderFiles);
  return result;
}

ResultList App::FinalCutProSessionBad(TextStream& stream) {
  ResultList result;
  const std::unique_ptr<FileBytes> file = stream.ReadWhole();
  for (const MarkerPair& pair : kMarkerPairs) {
    // A start marker without an end marker after it ends this pass only.
    ScanBetween(file->View(), pair.start, pair.end, [&](const Delimited& path) {
      result.push_back(HFSToPath(path.value));
      DoEvents(10);
      return path.endAt + pair.end.size();
    });
  }
  return result;
}

ResultList App::FinalCutProSessionNew(const FileItem& item) {
  return StringsPipelinePaths(*this, item, "grep : | grep -v ::", IsNoPath);
}

}  // namespace mediasweep
