#pragma once
#include <cstdint>

namespace reelpipe {

struct AscAscqMessage {
  uint8_t asc;
  uint8_t ascq;
  const char* text;
};

// Sorted by (asc, ascq), each pair once. The texts stay exactly as they have always been printed,
// misspellings included.
extern const AscAscqMessage asc_ascq_messages[];
extern const int kAscAscqMessages;

// The text of the pair, or null when the pair is not listed.
const char* AscAscqText(uint8_t asc, uint8_t ascq);

}  // namespace reelpipe
