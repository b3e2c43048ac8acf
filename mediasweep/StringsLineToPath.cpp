#include "StringsLineToPath.h"

namespace mediasweep {

std::string StringsLineToPath(std::string_view line) {
  // The command's output is read as bytes: a character is one byte and its code is the byte's
  // value, so the length counts bytes and a first byte above 127 is compared unsigned.
  if (!line.empty() && line.size() - 1 == static_cast<unsigned char>(line.front()))
    line.remove_prefix(1);
  std::string path = "/Volumes/";
  path.reserve(path.size() + line.size());
  for (char c : line) {
    if (c == '/')
      path += "\\/";
    else
      path += (c == ':') ? '/' : c;
  }
  return path;
}

}  // namespace mediasweep
