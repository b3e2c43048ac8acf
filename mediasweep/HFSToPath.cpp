/*
 * One pass copies each input byte after the prefix, skipping 00 bytes and turning each colon into
 * a slash.
 */
#include "HFSToPath.h"

namespace mediasweep {

std::string HFSToPath(std::string_view hfsPath) {
  std::string path = "/Volumes/";
  path.reserve(path.size() + hfsPath.size());
  for (char c : hfsPath) {
    if (c == '\0') continue;
    path += (c == ':') ? '/' : c;
  }
  return path;
}

}  // namespace mediasweep
