#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "emu/EmulatedDrive.h"
#include "emu/VirtualClock.h"
#include "platform/DriveLayer.h"

namespace reelpipe::emu {

// A drive layer over emulated drives. Results match those of the Linux layer, so a run ends
// with the same status as it would on real hardware.
class EmulatedDriveLayer : public DriveLayer {
 public:
  // count drives, each with a copy of config; without a serial number of its own each drive
  // gets one that ends in its index.
  EmulatedDriveLayer(int count, const DriveConfig& config);

  void SetBusy(bool busy) { busy_ = busy; }
  // Runs on the first drive that is opened, before its first command: a run works on one
  // drive only, and its trace, stores and image belong to that drive.
  void AttachOnOpen(std::function<void(EmulatedDrive&)> prepare) { prepare_ = std::move(prepare); }

  int ObtainMasterPort() override { return 0; }
  void ReleaseMasterPort() override {}
  int MatchTapeDrives(std::vector<DriveIdentity>& drives) override;
  int OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) override;
  Clock& GetClock() override { return clock_; }
  const VirtualClock& clock() const { return clock_; }

  int driveCount() const { return static_cast<int>(drives_.size()); }
  EmulatedDrive& drive(int index) { return *drives_[static_cast<size_t>(index)]; }
  // The drive opened last, or -1.
  int selected() const { return selected_; }

 private:
  std::vector<std::unique_ptr<EmulatedDrive>> drives_;
  bool busy_ = false;
  int selected_ = -1;
  std::function<void(EmulatedDrive&)> prepare_;
  VirtualClock clock_;
};

}  // namespace reelpipe::emu
