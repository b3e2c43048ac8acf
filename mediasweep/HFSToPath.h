#pragma once
#include <string>
#include <string_view>

namespace mediasweep {

// A colon-separated path from a project file as a path under "/Volumes/": every 00 byte is
// dropped, then every ":" becomes "/". No separator is added, merged or removed.
std::string HFSToPath(std::string_view hfsPath);

}  // namespace mediasweep
