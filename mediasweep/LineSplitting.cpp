/*
 * Holds three line splitters. SplitAtLineFeedsDroppingEmpty has no loop of its own and filters the
 * empty pieces out of the result of SplitAtLineFeedsKeepingAll.
 */
#include "LineSplitting.h"

namespace mediasweep {

std::vector<std::string> SplitAtAnyLineBreak(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines, not three.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  // Only the last piece, and only if it is empty, is dropped: "" gives {} and "\n" gives {""}.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> SplitAtLineFeedsDroppingEmpty(std::string_view text) {
  std::vector<std::string> lines;
  for (const std::string& piece : SplitAtLineFeedsKeepingAll(text)) {
    if (!piece.empty()) lines.push_back(piece);
  }
  return lines;
}

std::vector<std::string> SplitAtLineFeedsKeepingAll(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace mediasweep
