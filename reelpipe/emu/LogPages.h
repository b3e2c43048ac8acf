#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "emu/Outcome.h"

namespace reelpipe::emu {

// The log pages the drive keeps: the list of supported pages and TapeAlert (2Eh).
class LogPages {
 public:
  // tapeAlerts: flags set, 1 to 64; rawAlertPage: bytes returned for 2Eh instead of a page
  // made from the flags, for pages no sound drive sends.
  explicit LogPages(const std::vector<int>& tapeAlerts,
                    std::optional<std::vector<uint8_t>> rawAlertPage = std::nullopt);

  Outcome LogSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);

 private:
  std::vector<bool> alerts_;  // by flag number; index 0 unused
  std::optional<std::vector<uint8_t>> rawAlertPage_;
};

}  // namespace reelpipe::emu
