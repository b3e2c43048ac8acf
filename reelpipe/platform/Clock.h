#pragma once

namespace reelpipe {

// The passing of time, for the few places that wait on a drive. The Linux layer sleeps; an
// emulated run advances a virtual clock so that tests never wait.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepSeconds(unsigned seconds) = 0;
};

}  // namespace reelpipe
