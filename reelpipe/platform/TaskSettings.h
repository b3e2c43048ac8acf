#pragma once
#include <array>
#include <cstdint>

#include "platform/DriveLayer.h"

namespace reelpipe {

// What a task holds between commands: the command block, the data range with its direction and
// the time-out. A refused command block or time-out leaves the earlier one in place, as a host
// adapter does; a refused data range leaves none.
class TaskSettings : public Task {
 public:
  int SetCommandDescriptorBlock(const uint8_t* cdb, int length) override;
  int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) override;
  int SetTimeoutDuration(uint32_t milliseconds) override;

 protected:
  // refused: the result of a malformed setting; timeoutMs: what a new task waits.
  TaskSettings(int refused, uint32_t timeoutMs) : refused_(refused), timeout_(timeoutMs) {}

  // A backend may refuse a well-formed setting with a result of its own.
  virtual int AcceptCommandDescriptorBlock(const uint8_t*, int) { return 0; }
  virtual int AcceptScatterGatherEntries() { return 0; }
  virtual int AcceptTimeoutDuration() { return 0; }

  int refused_;
  std::array<uint8_t, 16> cdb_{};
  int cdbLength_ = 0;  // 0 until a command block is set
  uint8_t* buffer_ = nullptr;
  uint32_t length_ = 0;
  Direction direction_ = Direction::None;
  uint32_t timeout_;
};

}  // namespace reelpipe
