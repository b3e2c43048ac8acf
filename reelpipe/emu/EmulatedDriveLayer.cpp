/*
 * Presents emulated drives through the platform's drive-layer interfaces, as a host adapter would.
 * The layer builds one EmulatedDrive per copy of the config and lists their identities. On
 * opening, it hands out a device whose tasks pass each setting and execution to the chosen drive.
 * Each task step first asks the drive whether a failure of that step was injected, so the program
 * meets refusals at the same steps a real system could refuse them. A prepare callback may run
 * once, on the first drive opened, before any task on it exists.
 */
#include "EmulatedDriveLayer.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/ResultCodes.h"
#include "platform/TaskSettings.h"

namespace reelpipe::emu {

namespace {

// Holds what the program set on it and hands each execution to the drive, as a host adapter
// would: a step that is refused leaves the earlier setting in place.
class EmulatedTask : public TaskSettings {
 public:
  explicit EmulatedTask(EmulatedDrive& drive)
      : TaskSettings(kResultBadArgument, kInitialTimeoutMs), drive_(drive) {}

  int ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) override {
    if (cdbLength_ == 0) return kResultBadArgument;
    // This is checked before the drive is touched. An injected execute failure therefore leaves
    // the command unrun, with no trace line and nothing written.
    int result = drive_.StepResult(FailStep::Execute);
    if (result != 0) return result;
    drive_.Execute(cdb_.data(), cdbLength_, buffer_, length_, direction_, timeout_, sense,
                   taskStatus, transferred);
    return 0;
  }

 private:
  int AcceptCommandDescriptorBlock(const uint8_t* cdb, int length) override {
    return drive_.BeginCommand(cdb, length);
  }
  int AcceptScatterGatherEntries() override { return drive_.StepResult(FailStep::Range); }
  int AcceptTimeoutDuration() override { return drive_.StepResult(FailStep::Timeout); }

  EmulatedDrive& drive_;
};

class EmulatedDevice : public DeviceInterface {
 public:
  EmulatedDevice(EmulatedDrive& drive, bool busy) : drive_(drive), busy_(busy) {}
  int ObtainExclusiveAccess() override { return busy_ ? kResultExclusiveAccess : 0; }
  std::unique_ptr<Task> CreateSCSITask() override { return std::make_unique<EmulatedTask>(drive_); }

 private:
  EmulatedDrive& drive_;
  bool busy_;
};

}  // namespace

EmulatedDriveLayer::EmulatedDriveLayer(int count, const DriveConfig& config) {
  for (int i = 0; i < count; ++i) {
    DriveConfig copy = config;
    if (copy.serial.empty()) {
      char serial[16];
      // Index 2 gives "EMU0000002". A serial set in the config is kept as it is for every drive.
      std::snprintf(serial, sizeof serial, "EMU%07d", i);
      copy.serial = serial;
    }
    drives_.push_back(std::make_unique<EmulatedDrive>(std::move(copy)));
  }
}

int EmulatedDriveLayer::MatchTapeDrives(std::vector<DriveIdentity>& drives) {
  drives.clear();
  for (const auto& drive : drives_) drives.push_back(drive->config().identity);
  return 0;
}

int EmulatedDriveLayer::OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) {
  device.reset();
  if (index < 0 || index >= driveCount()) return kResultNoDevice;
  EmulatedDrive& chosen = drive(index);
  // std::exchange empties prepare_ before the call, so the callback runs only once, on the first
  // drive opened. Later opens of any index skip it.
  if (prepare_) std::exchange(prepare_, nullptr)(chosen);
  selected_ = index;
  device = std::make_unique<EmulatedDevice>(chosen, busy_);
  return 0;
}

}  // namespace reelpipe::emu
