#include "platform/linux/LinuxStandardStreams.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace reelpipe {
namespace {

// After a transfer failed with errno: true when it may be tried again, once the descriptor is
// ready if it was not.
bool MayRetry(int fd, short event) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{fd, event, 0};
  return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

StreamResult LinuxStandardStreams::ReadInput(uint8_t* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(input_, buffer, size);
    if (got >= 0) return {static_cast<size_t>(got), nullptr};
    if (!MayRetry(input_, POLLIN)) return {0, std::strerror(errno)};
  }
}

StreamResult LinuxStandardStreams::WriteOutput(const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(output_, bytes + done, size - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written == 0) {
      return {done, "nothing written"};
    } else if (!MayRetry(output_, POLLOUT)) {
      return {done, std::strerror(errno)};
    }
  }
  return {done, nullptr};
}

}  // namespace reelpipe
