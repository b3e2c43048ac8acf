#include <algorithm>
#include <string>
#include <string_view>

#include "App.h"
#include "HFSToPath.h"

namespace mediasweep {

namespace {
constexpr std::string_view kPathRecordMarkers[] = {
    std::string_view("\xFC\x00\x02\x00", 4),
    std::string_view("\x11\x00\x02\x00", 4),
};
}  // namespace

ResultList App::LiveSession(TextStream& stream) {
  stream.Rewind();
  const std::string text = stream.ReadAll();
  const std::string_view t = text;
  ResultList result;
  // Each marker gets its own pass over the whole text, so one pass finds the other's marker
  // inside a path that it skipped over.
  for (std::string_view marker : kPathRecordMarkers) {
    size_t p = 0;
    for (;;) {
      const size_t m = t.find(marker, p);
      if (m == std::string_view::npos) break;
      const size_t lengthAt = m + marker.size();
      const size_t n = lengthAt < t.size() ? static_cast<unsigned char>(t[lengthAt]) : 0;
      const size_t pathAt = lengthAt + 1;
      // A length that runs past the end takes what is left; substr clamps, and the pass ends.
      result.push_back(HFSToPath(pathAt < t.size() ? t.substr(pathAt, n) : std::string_view()));
      DoEvents(10);
      p = pathAt + n;
    }
  }
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace mediasweep
