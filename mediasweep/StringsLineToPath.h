#pragma once
#include <string>
#include <string_view>

namespace mediasweep {

// A colon-separated path that a strings pipeline printed, as a path under "/Volumes/": a length
// prefix is dropped, each "/" becomes "\/", then each ":" becomes "/".
std::string StringsLineToPath(std::string_view line);

}  // namespace mediasweep
