#pragma once
#include <cstddef>

namespace reelpipe {

// The text of each TapeAlert flag, by flag number 0 to 64. The leading blanks align the labels.
constexpr size_t kTapeAlertMessages = 65;
extern const char* const tapealert_messages[kTapeAlertMessages];

}  // namespace reelpipe
