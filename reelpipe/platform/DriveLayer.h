#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace reelpipe {

// What the program asks of the system to reach a SCSI tape drive. Every call returns a result
// code, 0 for success.

enum class Direction : int { None = 0, ToDevice = 1, FromDevice = 2 };

using SenseData = std::array<uint8_t, 18>;  // fixed-format sense data

constexpr uint32_t kGood = 0;
constexpr uint32_t kCheckCondition = 2;

class Task {
 public:
  virtual ~Task() = default;
  virtual int SetCommandDescriptorBlock(const uint8_t* cdb, int length) = 0;  // 6, 10 or 12
  // One data range with its direction, or none (buffer null, length 0, Direction::None).
  virtual int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) = 0;
  virtual int SetTimeoutDuration(uint32_t milliseconds) = 0;
  // Runs the command and waits for it. A nonzero result means it did not run at all.
  virtual int ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) = 0;
};

class DeviceInterface {
 public:
  virtual ~DeviceInterface() = default;
  virtual int ObtainExclusiveAccess() = 0;
  virtual std::unique_ptr<Task> CreateSCSITask() = 0;  // null when none can be made
};

struct DriveIdentity {
  std::string vendor;
  std::string product;
  std::string revision;
};

class DriveLayer {
 public:
  virtual ~DriveLayer() = default;
  virtual int ObtainMasterPort() = 0;
  virtual void ReleaseMasterPort() = 0;
  // The attached tape drives in a stable order; their index in the list names them.
  virtual int MatchTapeDrives(std::vector<DriveIdentity>& drives) = 0;
  // The device interface of the drive of that index; a nonzero result when none is selected
  // (index -1) or it cannot be opened.
  virtual int OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) = 0;
  // What the program waits on between retries of a drive that is not ready yet.
  virtual Clock& GetClock() = 0;
};

}  // namespace reelpipe
