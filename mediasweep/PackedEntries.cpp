#include "PackedEntries.h"

namespace mediasweep {

ResultList PackedEntries::Take(std::span<const uint32_t> order) {
  ResultList list;
  list.reserve(order.size());
  for (uint32_t index : order) list.emplace_back((*this)[index]);
  bytes_ = {};
  ends_ = {};
  return list;
}

ResultList PackedEntries::TakeInOrder() {
  ResultList list;
  list.reserve(size());
  for (size_t i = 0; i < size(); ++i) list.emplace_back((*this)[i]);
  bytes_ = {};
  ends_ = {};
  return list;
}

}  // namespace mediasweep
