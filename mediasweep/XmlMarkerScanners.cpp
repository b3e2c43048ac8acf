#include <string>
#include <string_view>

#include "App.h"

namespace mediasweep {

namespace {
constexpr std::string_view kAssetMarker = "<asset id=";
constexpr std::string_view kSourceMarker = "src=\"file:";
constexpr std::string_view kQuoteSpace = "\" ";
constexpr std::string_view kPathUrlStart = "<pathurl>";
constexpr std::string_view kPathUrlEnd = "</pathurl>";
constexpr size_t kFileOffsetInSource = 5;  // where "file:" begins inside the source marker
}  // namespace

ResultList App::FCP_XMLExport(TextStream& stream) {
  ResultList result;
  stream.Rewind();
  const std::string text = stream.ReadAll();
  const std::string_view t = text;
  size_t pos = 0;
  for (;;) {
    const size_t p = t.find(kAssetMarker, pos);
    if (p == std::string_view::npos) break;
    // The source marker may stand anywhere after the asset marker, even in a later element.
    const size_t q = t.find(kSourceMarker, p + 1);
    if (q == std::string_view::npos) break;
    const size_t valueStart = q + kFileOffsetInSource;
    const size_t r = t.find(kQuoteSpace, valueStart);
    if (r == std::string_view::npos) break;
    result.push_back(URLToPath(std::string(t.substr(valueStart, r - valueStart))));
    // Resumes eight bytes past the quote-and-space, so an asset marker starting there is skipped.
    pos = r + 10;
    DoEvents(10);
  }
  return result;
}

ResultList App::FCP_XMLSession(TextStream& stream) {
  ResultList result;
  stream.Rewind();
  const std::string text = stream.ReadAll();
  const std::string_view t = text;
  size_t pos = 0;
  for (;;) {
    const size_t s = t.find(kPathUrlStart, pos);
    if (s == std::string_view::npos) break;
    const size_t valueStart = s + kPathUrlStart.size();
    const size_t e = t.find(kPathUrlEnd, valueStart);
    if (e == std::string_view::npos) break;
    result.push_back(URLToPath(std::string(t.substr(valueStart, e - valueStart))));
    pos = e + kPathUrlEnd.size();
    DoEvents(10);
  }
  return result;
}

}  // namespace mediasweep
