/*
 * Supplies the Linux drive layer as the system's drive layer.
 */
#include "platform/SystemDriveLayer.h"

#include "platform/linux/LinuxDriveLayer.h"

namespace reelpipe {

// Each call builds a new layer, owned by the caller.
std::unique_ptr<DriveLayer> MakeSystemDriveLayer() { return std::make_unique<LinuxDriveLayer>(); }

}  // namespace reelpipe
