#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/FileBytes.h"

namespace mediasweep {

// The bytes of a regular file as a read-only mapping, so a scan touches each byte once and
// nothing is copied or zeroed in proportion to the file. When the file shrinks while mapped,
// the bytes past its new end read as zeros and `shrank` is set once the mapping goes.
// None when the file cannot be mapped; raises Failure when it is already shorter than `size`.
std::unique_ptr<FileBytes> MapFileBytes(int fd, size_t size, const std::string& path,
                                        std::shared_ptr<bool> shrank);

}  // namespace mediasweep
