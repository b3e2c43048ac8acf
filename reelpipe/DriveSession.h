#pragma once
#include <memory>
#include <vector>

#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The drive index that a device name selects: its last character minus '0', as a signed 8-bit
// value; -1 for an empty name.
int DeviceIndex(const char* name);

// Walks the matched drives: lists them when display is set, else selects the one that device
// names into run.deviceIndex.
void FindDevice(RunState& run, const std::vector<DriveIdentity>& drives);

// The set-up between the argument loop and the first command. A run that ends here has its
// return value in endStatus; otherwise task holds the run's task, or is null when none was made.
struct DriveSession {
  std::unique_ptr<DeviceInterface> deviceInterface;
  std::unique_ptr<Task> task;
  bool ended = false;
  int endStatus = 0;
};
DriveSession OpenDriveSession(RunState& run, DriveLayer& drives);

}  // namespace reelpipe
