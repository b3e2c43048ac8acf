/*
 * Allocates zeroed byte buffers that come back null, instead of throwing, when memory runs out.
 */
#include "DataBuffer.h"

#include <new>

namespace reelpipe {

std::unique_ptr<uint8_t[]> AllocateBuffer(size_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

}  // namespace reelpipe
