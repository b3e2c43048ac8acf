#pragma once
#include <cstddef>
#include <cstdint>

namespace reelpipe {

// What one transfer on a standard stream did.
struct StreamResult {
  size_t count = 0;             // bytes moved
  const char* error = nullptr;  // why the stream failed, as strerror words it; null if it did not
};

// The raw side of standard input and output: the archive that is copied to tape comes in here,
// and a record read from tape goes out here without passing through stdio.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Up to size bytes of input, waiting while none is ready; a count of 0 is the end of input.
  virtual StreamResult ReadInput(uint8_t* buffer, size_t size) = 0;
  // All size bytes to output, or an error with the count that got out before it.
  virtual StreamResult WriteOutput(const uint8_t* bytes, size_t size) = 0;
};

}  // namespace reelpipe
