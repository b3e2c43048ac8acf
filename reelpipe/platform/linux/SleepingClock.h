#pragma once
#include "platform/Clock.h"

namespace reelpipe {

// Real time: the calling thread sleeps for the whole pause, signals notwithstanding.
class SleepingClock : public Clock {
 public:
  void SleepSeconds(unsigned seconds) override;
};

}  // namespace reelpipe
