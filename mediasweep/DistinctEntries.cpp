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

namespace {

// Eight bytes of an entry from `at` on, as a number that orders as the bytes do; missing bytes
// count as 0, the lowest byte, so a shorter entry never orders after a longer one it begins.
uint64_t KeyAt(std::string_view entry, size_t at) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t p = at + i;
    key = (key << 8) | (p < entry.size() ? static_cast<unsigned char>(entry[p]) : 0u);
  }
  return key;
}

}  // namespace

ResultList DistinctEntries::TakeSorted() {
  hashes_ = {};
  slots_ = {};
  // Paths share long beginnings ("/Volumes/Media/..."), so two comparisons of whole entries
  // mostly compare the same bytes over again. The bytes right after what all entries share
  // decide most comparisons as two numbers; only equal numbers compare the entries.
  size_t shared = entries_.size() == 0 ? 0 : entries_[0].size();
  for (size_t i = 1; i < entries_.size() && shared > 0; ++i) {
    const std::string_view a = entries_[0], b = entries_[i];
    size_t k = 0;
    while (k < shared && k < b.size() && a[k] == b[k]) ++k;
    shared = k;
  }
  struct Keyed {
    uint64_t high, low;
    std::string_view entry;
  };
  std::vector<Keyed> keyed(entries_.size());
  for (size_t i = 0; i < keyed.size(); ++i) {
    const std::string_view e = entries_[i];
    keyed[i] = {KeyAt(e, shared), KeyAt(e, shared + 8), e};
  }
  // std::string_view compares as unsigned bytes.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.entry < b.entry;
  });
  ResultList sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.emplace_back(k.entry);
  keyed = {};
  entries_ = {};
  return sorted;
}

}  // namespace mediasweep
