#pragma once
#include <string>
#include <string_view>

#include "platform/FileItem.h"

namespace mediasweep {

// A command line that runs `strings` on the file and pipes its output through the filters.
// strings is given only a regular file or a folder: a FIFO would keep it waiting for ever and a
// device may never end, so for those the command prints nothing, as for a file it cannot read.
std::string StringsPipeline(const FileItem& file, std::string_view filters);

}  // namespace mediasweep
