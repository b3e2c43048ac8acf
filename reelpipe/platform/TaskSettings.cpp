#include "platform/TaskSettings.h"

#include <algorithm>

namespace reelpipe {

int TaskSettings::SetCommandDescriptorBlock(const uint8_t* cdb, int length) {
  if (cdb == nullptr || (length != 6 && length != 10 && length != 12)) return refused_;
  if (int result = AcceptCommandDescriptorBlock(cdb, length); result != 0) return result;
  cdb_.fill(0);
  std::copy(cdb, cdb + length, cdb_.begin());
  cdbLength_ = length;
  return 0;
}

int TaskSettings::SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) {
  // A refused range leaves no range at all: the one set before may name memory that is gone.
  buffer_ = nullptr;
  length_ = 0;
  direction_ = Direction::None;
  switch (direction) {
    case Direction::None:
      if (length != 0) return refused_;
      break;
    case Direction::ToDevice:
    case Direction::FromDevice:
      if (buffer == nullptr && length != 0) return refused_;
      break;
    default:
      return refused_;
  }
  if (int result = AcceptScatterGatherEntries(); result != 0) return result;
  // An empty range is no data at all, whatever its direction.
  if (length != 0) {
    buffer_ = buffer;
    length_ = length;
    direction_ = direction;
  }
  return 0;
}

int TaskSettings::SetTimeoutDuration(uint32_t milliseconds) {
  if (int result = AcceptTimeoutDuration(); result != 0) return result;
  timeout_ = milliseconds;
  return 0;
}

}  // namespace reelpipe
