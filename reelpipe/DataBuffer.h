#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace reelpipe {

// Buffers for data ranges and the copy come from one allocator, so that a run (or a test) can
// meet an allocation that fails.
std::unique_ptr<uint8_t[]> AllocateBuffer(size_t size);  // zeroed; null when it fails
using BufferAllocator = std::unique_ptr<uint8_t[]> (*)(size_t size);

}  // namespace reelpipe
