#include "DistinctEntries.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace mediasweep {

// The slot that holds the entry, or the free slot where it would go.
size_t DistinctEntries::SlotOf(std::string_view entry, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t held = slots_[i];
    if (held == 0 || (hashes_[held - 1] == hash && entries_[held - 1] == entry)) return i;
  }
}

void DistinctEntries::Grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t held = 1; held <= entries_.size(); ++held) {
    size_t i = hashes_[held - 1] & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = held;
  }
}

void DistinctEntries::Add(std::string_view entry) {
  // At most half the slots in use keeps the probe runs short.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(entry));
  const size_t slot = SlotOf(entry, hash);
  if (slots_[slot] != 0) return;
  if (entries_.size() >= std::numeric_limits<uint32_t>::max() - 1)
    throw std::length_error("too many distinct entries");
  entries_.Add(entry);
  hashes_.push_back(hash);
  slots_[slot] = static_cast<uint32_t>(entries_.size());
}

ResultList DistinctEntries::TakeSorted() {
  hashes_ = {};
  slots_ = {};
  // Views into the packed buffer sort without a look-up of the offsets at each comparison;
  // std::string_view compares as unsigned bytes, as SortByBytes does.
  std::vector<std::string_view> views(entries_.size());
  for (size_t i = 0; i < views.size(); ++i) views[i] = entries_[i];
  std::sort(views.begin(), views.end());
  ResultList sorted(views.begin(), views.end());
  views = {};
  entries_ = {};
  return sorted;
}

}  // namespace mediasweep
