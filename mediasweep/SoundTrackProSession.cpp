#include <string>
#include <string_view>

#include "App.h"
#include "MarkerScans.h"

namespace mediasweep {

namespace {
constexpr std::string_view kFileScheme = "file://";
constexpr size_t kShortestURL = 18;
}  // namespace

ResultList App::SoundTrackProSession(TextStream& stream) {
  const std::unique_ptr<FileBytes> file = stream.ReadWhole();
  const std::string_view t = file->View();
  ResultList result;
  // The length byte stands before the URL it measures.
  ScanMarker(t, kFileScheme, [&](size_t u) {
    // A "file://" at the first byte has no byte before it for its length: it is passed over
    // as a URL of length 0 would be.
    const size_t n = u > 0 ? static_cast<unsigned char>(t[u - 1]) : 0;
    if (n < kShortestURL) return u + kFileScheme.size() + n;
    const std::optional<FileItem> item = FileItem::FromURL(t.substr(u, n));
    if (!item) {
      result.push_back("Err");
      return kEndScan;
    }
    result.push_back(item->PosixPath());
    return u + n;
  });
  return result;
}

}  // namespace mediasweep
