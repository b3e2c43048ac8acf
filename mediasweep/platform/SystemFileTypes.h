#pragma once
#include <memory>

#include "platform/FileTypes.h"

namespace mediasweep {

// The file kinds and default applications of the system the program runs on.
std::unique_ptr<FileTypes> MakeSystemFileTypes();

}  // namespace mediasweep
