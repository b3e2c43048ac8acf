#pragma once
// Forward-only scans of a byte text for markers. Each visitor returns where the search goes on
// (kEndScan stops it), so every reader states its own resume rule.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "FindBytes.h"

namespace mediasweep {

inline constexpr size_t kEndScan = std::string_view::npos;

// Each occurrence of a marker, from the first byte on; visit(markerAt) gives the resume position.
template <typename Visit>
void ScanMarker(std::string_view bytes, std::string_view marker, Visit visit) {
  size_t p = 0;
  for (;;) {
    const size_t m = FindBytes(bytes, marker, p);
    if (m == std::string_view::npos) return;
    p = visit(m);
    if (p == kEndScan) return;
  }
}

struct Delimited {
  std::string_view value;
  size_t endAt;  // where the end marker stands
};

// The bytes from `from` up to the next end marker; none when no end marker follows.
inline std::optional<Delimited> ValueUpTo(std::string_view bytes, size_t from,
                                          std::string_view endMarker) {
  const size_t e = FindBytes(bytes, endMarker, from);
  if (e == std::string_view::npos) return std::nullopt;
  return Delimited{bytes.substr(from, e - from), e};
}

// Each value between a start marker and the next end marker after it; visit(value) gives the
// resume position. A start marker without an end marker ends the scan.
template <typename Visit>
void ScanBetween(std::string_view bytes, std::string_view startMarker, std::string_view endMarker,
                 Visit visit) {
  ScanMarker(bytes, startMarker, [&](size_t s) {
    const std::optional<Delimited> found = ValueUpTo(bytes, s + startMarker.size(), endMarker);
    return found ? visit(*found) : kEndScan;
  });
}

struct LengthPrefixed {
  size_t markerAt;
  size_t length;           // the byte after the marker, 0 when the marker ends the text
  size_t valueAt;          // just after the length byte
  std::string_view value;  // `length` bytes from valueAt, cut at the end of the text
};

// The record of a marker found at m.
inline LengthPrefixed LengthPrefixedAt(std::string_view bytes, size_t m, size_t markerSize) {
  const size_t lengthAt = m + markerSize;
  const size_t length = lengthAt < bytes.size() ? static_cast<unsigned char>(bytes[lengthAt]) : 0;
  const size_t valueAt = lengthAt + 1;
  const std::string_view value =
      valueAt < bytes.size() ? bytes.substr(valueAt, length) : std::string_view();
  return LengthPrefixed{m, length, valueAt, value};
}

// One pass over the whole text per marker, in the order given, so one pass finds its marker
// inside a value that another pass skipped over. The byte after a marker is the length of the
// value that follows it; visit(record) gives the resume position within the pass.
template <typename Visit>
void ScanLengthPrefixed(std::string_view bytes, std::span<const std::string_view> markers,
                        Visit visit) {
  for (std::string_view marker : markers) {
    ScanMarker(bytes, marker,
               [&](size_t m) { return visit(LengthPrefixedAt(bytes, m, marker.size())); });
  }
}

// The same passes with the same records, made in one sweep through the text a window at a
// time, so a large file is read from memory once rather than once per marker. Only the order
// of the visits across passes differs: for readers that sort their entries afterwards.
template <typename Visit>
void ScanLengthPrefixedInOneSweep(std::string_view bytes, std::span<const std::string_view> markers,
                                  Visit visit) {
  constexpr size_t kWindow = 256 * 1024;
  std::vector<size_t> resume(markers.size(), 0);  // each pass's search position
  for (size_t window = 0; window < bytes.size(); window += kWindow) {
    const size_t windowEnd = std::min(bytes.size(), window + kWindow);
    for (size_t k = 0; k < markers.size(); ++k) {
      const std::string_view marker = markers[k];
      // Matches that begin inside the window, wherever they end.
      const std::string_view clipped = bytes.substr(0, windowEnd + marker.size() - 1);
      while (resume[k] != kEndScan) {
        const size_t m = FindBytes(clipped, marker, std::max(resume[k], window));
        if (m == std::string_view::npos) break;
        resume[k] = visit(LengthPrefixedAt(bytes, m, marker.size()));
      }
    }
  }
}

}  // namespace mediasweep
