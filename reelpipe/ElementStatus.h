#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ChangerRecords.h"

namespace reelpipe {

// What one element descriptor of READ ELEMENT STATUS data says.
struct ElementDescriptor {
  bool full = false;
  bool access = false;
  int32_t sourceElement = 0;
  char tag[kTagSize] = {};  // the primary volume tag up to its first zero byte
};

// Descriptor i of the one element status page assumed: at byte 16 + i times the length in
// byte 11. data is what the changer sent, no more than the buffer; nothing beyond it or beyond
// the descriptor's own length is read. nullopt when the descriptor's flags lie beyond the data.
std::optional<ElementDescriptor> ElementAt(std::span<const uint8_t> data, size_t i);

}  // namespace reelpipe
