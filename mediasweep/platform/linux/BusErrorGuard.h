#pragma once
#include <cstddef>

namespace mediasweep {

// Guards a mapping of a file against the file shrinking under it, which takes the pages past
// the new end away and makes any read of them a bus error. A bus error inside a guarded range
// maps zero pages over the rest of the range and marks it damaged, so the scan reads zeros to
// its end and the damage is reported afterwards; any other bus error ends the process as it
// would have without the guard.
class BusErrorGuard {
 public:
  // Raises Failure when too many ranges are guarded at once.
  BusErrorGuard(const void* begin, size_t length);
  ~BusErrorGuard();
  BusErrorGuard(const BusErrorGuard&) = delete;
  BusErrorGuard& operator=(const BusErrorGuard&) = delete;

  bool Damaged() const;

 private:
  size_t slot_;
};

}  // namespace mediasweep
