#include <string_view>

#include "App.h"
#include "DistinctEntries.h"
#include "MarkerScans.h"

namespace mediasweep {

namespace {
constexpr std::string_view kPosixPathMarker[] = {std::string_view("\x00\x12\x00", 3)};
constexpr std::string_view kRenderFiles = "Render Files";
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

}  // namespace mediasweep
