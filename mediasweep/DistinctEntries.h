#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "PackedEntries.h"
#include "ResultList.h"

namespace mediasweep {

// Collects the entries of a list that ends sorted and without repeats. Each distinct entry is
// held once while collecting, so a file of one short record repeated millions of times costs
// one entry, not millions.
class DistinctEntries {
 public:
  void Add(std::string_view entry);
  size_t size() const { return entries_.size(); }
  // Each distinct entry once, in ascending byte order; the collector is left empty.
  ResultList TakeSorted();

 private:
  size_t SlotOf(std::string_view entry, uint32_t hash) const;
  void Grow();

  PackedEntries entries_;         // in the order of their first appearance
  std::vector<uint32_t> hashes_;  // of each entry, so probing and growing rarely touch the text
  std::vector<uint32_t> slots_;   // open addressing: 0 is free, else an index into entries_ + 1
};

}  // namespace mediasweep
