#pragma once
#include <cstdint>
#include <vector>

#include "emu/Outcome.h"

namespace reelpipe::emu {

// The log pages the drive keeps: the list of supported pages and TapeAlert (2Eh).
class LogPages {
 public:
  explicit LogPages(const std::vector<int>& tapeAlerts);  // flags set, 1 to 64

  Outcome LogSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);

 private:
  std::vector<bool> alerts_;  // by flag number; index 0 unused
};

}  // namespace reelpipe::emu
