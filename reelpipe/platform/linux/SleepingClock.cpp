#include "platform/linux/SleepingClock.h"

#include <time.h>

#include <cerrno>

namespace reelpipe {

void SleepingClock::SleepSeconds(unsigned seconds) {
  timespec left{static_cast<time_t>(seconds), 0};
  // A signal cuts the sleep short; what is left of it is slept again.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace reelpipe
