#pragma once
#include <memory>

#include "platform/StandardStreams.h"

namespace reelpipe {

// The standard input and output of this process.
std::unique_ptr<StandardStreams> MakeSystemStandardStreams();

}  // namespace reelpipe
