#include <string>
#include <string_view>

#include "App.h"

namespace mediasweep {

namespace {
constexpr std::string_view kFileScheme = "file://";
constexpr size_t kShortestURL = 18;
}  // namespace

ResultList App::SoundTrackProSession(TextStream& stream) {
  stream.Rewind();
  const std::string text = stream.ReadAll();
  const std::string_view t = text;
  ResultList result;
  size_t p = 0;
  while (p + 1 < t.size()) {
    const size_t u = t.find(kFileScheme, p);
    if (u == std::string_view::npos) break;
    // A "file://" at the first byte has no byte before it for its length: it is passed over
    // as a URL of length 0 would be.
    const size_t n = u > 0 ? static_cast<unsigned char>(t[u - 1]) : 0;
    if (n < kShortestURL) {
      p = u + kFileScheme.size() + n;
      continue;
    }
    const std::optional<FileItem> item = FileItem::FromURL(t.substr(u, n));
    if (!item) {
      result.push_back("Err");
      break;
    }
    result.push_back(item->PosixPath());
    p = u + n;
  }
  return result;
}

}  // namespace mediasweep
