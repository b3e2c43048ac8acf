/*
 * Selects a tape drive from those the layer matches and opens it for commands. OpenDriveSession
 * runs matching, then index selection through FindDevice, then opening, exclusive access and task
 * creation, in that order. A failure while opening or taking access returns a session marked ended
 * with that step's status. A matching failure only records run.exitCode and returns a session with
 * no task.
 */
#include "DriveSession.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace reelpipe {

int DeviceIndex(const char* name) {
  size_t length = std::strlen(name);
  if (length == 0) return -1;
  // Only the last character counts: "ntape12" selects 2, "ntape/" gives '/' - '0' = -1, and a
  // trailing 'a' gives 49.
  return static_cast<int8_t>(static_cast<uint8_t>(name[length - 1]) - '0');
}

void FindDevice(RunState& run, const std::vector<DriveIdentity>& drives) {
  const int target = DeviceIndex(run.device);
  for (size_t k = 0; k < drives.size(); ++k) {
    const DriveIdentity& drive = drives[k];
    if (run.display) {
      std::fprintf(run.out, "  ntape%d: %s %s %s\n", static_cast<int>(k), drive.vendor.c_str(),
                   drive.product.c_str(), drive.revision.c_str());
    } else if (static_cast<int>(k) == target) {
      run.deviceIndex = target;
      return;
    }
  }
}

DriveSession OpenDriveSession(RunState& run, DriveLayer& drives) {
  DriveSession session;
  std::vector<DriveIdentity> matched;
  if (int rc = drives.MatchTapeDrives(matched); rc != 0) {
    std::fputs("\aNo matching devices located\n\n", run.err);
    run.exitCode = rc;
    return session;
  }

  run.deviceIndex = -1;
  FindDevice(run, matched);

  int rc = drives.OpenDeviceInterface(run.deviceIndex, session.deviceInterface);
  if (rc == 0 && !session.deviceInterface) rc = -1;  // a layer that succeeded without a device
  if (rc != 0) {
    // A listing run has selected no drive, so its failed open prints nothing.
    if (!run.display) std::fputs("Device unavailable.\n", run.out);
    session.ended = true;
    session.endStatus = rc;
    return session;
  }

  if (int access = session.deviceInterface->ObtainExclusiveAccess(); access != 0) {
    std::fprintf(run.out, "Cannot get exclusive access - ObtainExclusiveAccess returned %d\n",
                 access);
    session.ended = true;
    session.endStatus = access;
    return session;
  }

  session.task = session.deviceInterface->CreateSCSITask();
  return session;
}

}  // namespace reelpipe
