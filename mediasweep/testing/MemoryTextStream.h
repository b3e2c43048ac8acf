#pragma once
#include <string>

#include "platform/TextStream.h"

namespace mediasweep {

// A text stream over bytes held in memory, for readers fed without a file.
class MemoryTextStream : public TextStream {
 public:
  explicit MemoryTextStream(std::string bytes) : bytes_(std::move(bytes)) {}
  void Rewind() override { pos_ = 0; }
  std::string ReadAll() override {
    std::string rest = bytes_.substr(pos_);
    pos_ = bytes_.size();
    return rest;
  }
  void Close() override {}

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace mediasweep
