#include <string_view>

#include "App.h"
#include "HFSToPath.h"
#include "MarkerScans.h"

namespace mediasweep {

namespace {
constexpr std::string_view kPathRecordMarkers[] = {
    std::string_view("\xFC\x00\x02\x00", 4),
    std::string_view("\x11\x00\x02\x00", 4),
};
}  // namespace

ResultList App::LiveSession(TextStream& stream) {
  const std::unique_ptr<FileBytes> file = stream.ReadWhole();
  ResultList result;
  ScanLengthPrefixed(file->View(), kPathRecordMarkers, [&](const LengthPrefixed& record) {
    // A length that runs past the end takes what is left, and the pass ends.
    result.push_back(HFSToPath(record.value));
    DoEvents(10);
    return record.valueAt + record.length;
  });
  SortByBytes(result);
  RemoveRepeats(result);
  return result;
}

}  // namespace mediasweep
