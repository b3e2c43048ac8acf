/*
 * Copies every packed entry into a result list in the order added, then clears both buffers.
 */
#include "PackedEntries.h"

namespace mediasweep {

ResultList PackedEntries::TakeInOrder() {
  ResultList list;
  list.reserve(size());
  for (size_t i = 0; i < size(); ++i) list.emplace_back((*this)[i]);
  bytes_ = {};
  ends_ = {};
  return list;
}

}  // namespace mediasweep
