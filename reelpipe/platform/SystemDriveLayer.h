#pragma once
#include <memory>

#include "platform/DriveLayer.h"

namespace reelpipe {

// The drive layer of the system the program was built for.
std::unique_ptr<DriveLayer> MakeSystemDriveLayer();

}  // namespace reelpipe
