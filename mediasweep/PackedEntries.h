#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ResultList.h"

namespace mediasweep {

// Entries held back to back in one buffer while a reader collects them: an entry costs its
// bytes and an offset, not a string object and a heap block of its own. The result list is
// built once the reader has let go of the file, so the two are never held at once.
class PackedEntries {
 public:
  void Add(std::string_view entry) {
    bytes_.append(entry);
    ends_.push_back(bytes_.size());
  }
  size_t size() const { return ends_.size(); }
  std::string_view operator[](size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
  }
  // Every entry in the order it was added; the collector is left empty.
  ResultList TakeInOrder();

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
};

}  // namespace mediasweep
