#include <algorithm>
#include <string_view>

#include "App.h"

namespace mediasweep {

namespace {
constexpr std::string_view PosixPathMarker("\x00\x12\x00", 3);
constexpr std::string_view RenderFiles = "Render Files";
}  // namespace

ResultList App::FinalCutProSession(TextStream& stream) {
  ResultList result;
  stream.Rewind();
  const std::string text = stream.ReadAll();
  const std::string_view bytes(text);

  size_t p = 0;
  while (true) {
    size_t m = bytes.find(PosixPathMarker, p);
    if (m == std::string_view::npos) break;
    if (m + 4 < bytes.size() && bytes[m + 4] == '/') {
      size_t length = static_cast<unsigned char>(bytes[m + 3]);
      std::string_view path = bytes.substr(m + 4, length);
      std::string entry = "/Volumes";
      entry.reserve(entry.size() + path.size());
      for (char c : path) {
        if (c != '\0') entry += c;
      }
      result.push_back(std::move(entry));
      // Resumes on the path's last byte, so a marker that starts there is still found.
      p = m + 3 + length;
    } else {
      p = m + 3;
    }
    DoEvents(10);
  }

  std::sort(result.begin(), result.end());
  if (ExcludeRenders) {
    std::erase_if(result, [](const std::string& entry) {
      return entry.find(RenderFiles) != std::string::npos;
    });
  }
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace mediasweep
