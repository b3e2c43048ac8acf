#pragma once
#include <unistd.h>

#include "platform/StandardStreams.h"

namespace reelpipe {

// Standard streams over two descriptors. Either may have been handed over in non-blocking mode
// by whoever started the program, so a transfer that cannot go on yet waits in poll().
class LinuxStandardStreams : public StandardStreams {
 public:
  explicit LinuxStandardStreams(int input = STDIN_FILENO, int output = STDOUT_FILENO)
      : input_(input), output_(output) {}

  StreamResult ReadInput(uint8_t* buffer, size_t size) override;
  StreamResult WriteOutput(const uint8_t* bytes, size_t size) override;

 private:
  int input_;
  int output_;
};

}  // namespace reelpipe
