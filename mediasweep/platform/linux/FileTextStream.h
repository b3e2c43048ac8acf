#pragma once
#include <memory>
#include <string>

#include "platform/TextStream.h"

namespace mediasweep {

// Opens a file as a byte stream; raises Failure when it cannot be opened or is not a regular
// file.
std::unique_ptr<TextStream> OpenFileTextStream(const std::string& path);

}  // namespace mediasweep
