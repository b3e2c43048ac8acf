#pragma once
#include <memory>
#include <string>

#include "platform/FileBytes.h"

namespace mediasweep {

// A file opened for reading as bytes; no conversion of encoding or line endings.
class TextStream {
 public:
  virtual ~TextStream() = default;
  virtual void Rewind() = 0;  // read position to the first byte
  virtual std::string
  ReadAll() = 0;  // from the position to the end; raises Failure on a read error
  // Raises Failure when a file whose bytes were given in place shrank meanwhile.
  virtual void Close() = 0;

  // The whole file from its first byte, whatever the position; raises Failure on a read error.
  virtual std::unique_ptr<FileBytes> ReadWhole() {
    Rewind();
    return std::make_unique<ReadFileBytes>(ReadAll());
  }
};

}  // namespace mediasweep
