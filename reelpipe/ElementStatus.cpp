/*
 * Decodes one element descriptor from READ ELEMENT STATUS data, checking bounds before each read.
 */
#include "ElementStatus.h"

#include <algorithm>

#include "BigEndian.h"

namespace reelpipe {

std::optional<ElementDescriptor> ElementAt(std::span<const uint8_t> data, size_t i) {
  constexpr size_t kFirstDescriptor = 16;
  if (data.size() <= 11) return std::nullopt;
  const size_t length = data[11];
  const size_t start = kFirstDescriptor + i * length;
  // With length 12 and i 2, the descriptor starts at 16 + 24 = 40. Its flag bytes 40 to 42 must
  // lie within the data. A shorter tail after them is clipped, not refused.
  if (length < 3 || start + 3 > data.size()) return std::nullopt;
  const std::span<const uint8_t> d = data.subspan(start, std::min(length, data.size() - start));

  ElementDescriptor element;
  element.full = d[2] & 0x01;
  element.access = d[2] & 0x08;
  if (d.size() >= 12) element.sourceElement = static_cast<int32_t>(Be16(&d[10]));
  for (size_t k = 12, n = 0; k < d.size() && d[k] != 0 && n < kTagSize - 1; ++k, ++n)
    element.tag[n] = static_cast<char>(d[k]);
  return element;
}

}  // namespace reelpipe
