#pragma once
#include <cstdint>

#include "platform/Clock.h"

namespace reelpipe::emu {

// Time that passes only when the program waits, and at once.
class VirtualClock : public Clock {
 public:
  void SleepSeconds(unsigned seconds) override { elapsed_ += seconds; }
  uint64_t elapsedSeconds() const { return elapsed_; }

 private:
  uint64_t elapsed_ = 0;
};

}  // namespace reelpipe::emu
