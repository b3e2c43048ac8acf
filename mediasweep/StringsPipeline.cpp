#include "StringsPipeline.h"

namespace mediasweep {

std::string StringsPipeline(const FileItem& file, std::string_view filters) {
  // The shell path is absolute and quoted, so no file name is read as an option or as syntax.
  const std::string path = file.ShellPath();
  return "{ test -f " + path + " || test -d " + path + "; } && strings " + path + " | " +
         std::string(filters);
}

}  // namespace mediasweep
