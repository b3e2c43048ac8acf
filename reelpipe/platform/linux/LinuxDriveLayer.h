#pragma once
#include <scsi/sg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DriveLayer.h"
#include "platform/ResultCodes.h"
#include "platform/linux/SleepingClock.h"

namespace reelpipe {

// Where the layer meets the system: the roots it reads and the two calls that reach a device.
// Tests point the roots at a temporary tree and replace the calls.
struct LinuxDriveSeam {
  std::string sysfsRoot = "/sys/class/scsi_generic";
  std::string devRoot = "/dev";
  // Opens a device node: a descriptor, or -1 with errno set. Empty means open(2).
  std::function<int(const std::string& path, int flags)> open;
  // Runs one SG_IO request: 0, or -1 with errno set. Empty means ioctl(2).
  std::function<int(int fd, sg_io_hdr_t& header)> ioctl;
};

// Tape drives are the SCSI generic devices of peripheral type 1, named sgN, in ascending N.
class LinuxDriveLayer : public DriveLayer {
 public:
  explicit LinuxDriveLayer(LinuxDriveSeam seam = {});

  int ObtainMasterPort() override;
  void ReleaseMasterPort() override;
  int MatchTapeDrives(std::vector<DriveIdentity>& drives) override;
  int OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) override;
  Clock& GetClock() override { return clock_; }

 private:
  struct Found {
    int number;  // the N of sgN
    DriveIdentity identity;
  };
  int Discover(std::vector<Found>& found) const;

  std::shared_ptr<const LinuxDriveSeam> seam_;
  std::vector<int> matched_;  // sg numbers of the last match, by index
  bool hasMatched_ = false;
  SleepingClock clock_;
};

}  // namespace reelpipe
