#include "DistinctEntries.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace mediasweep {

// The slot that holds the entry, or the free slot where it would go.
size_t DistinctEntries::SlotOf(std::string_view entry) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(entry)&mask;; i = (i + 1) & mask) {
    const uint32_t held = slots_[i];
    if (held == 0 || entries_[held - 1] == entry) return i;
  }
}

void DistinctEntries::Grow() {
  std::vector<uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
  for (uint32_t held : old) {
    if (held != 0) slots_[SlotOf(entries_[held - 1])] = held;
  }
}

void DistinctEntries::Add(std::string_view entry) {
  // At most half the slots in use keeps the probe runs short.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t slot = SlotOf(entry);
  if (slots_[slot] != 0) return;
  if (entries_.size() >= std::numeric_limits<uint32_t>::max() - 1)
    throw std::length_error("too many distinct entries");
  entries_.emplace_back(entry);
  slots_[slot] = static_cast<uint32_t>(entries_.size());
}

ResultList DistinctEntries::TakeSorted() {
  ResultList sorted = std::move(entries_);
  entries_.clear();
  slots_.clear();
  slots_.shrink_to_fit();
  SortByBytes(sorted);
  return sorted;
}

}  // namespace mediasweep
