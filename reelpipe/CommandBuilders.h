#pragma once
#include <cstdint>

#include "ScsiCommand.h"

namespace reelpipe {

// One builder per command: the fields of its command block that vary, and its data range.

ScsiCommand BuildModeSense(uint8_t* data, uint32_t length);
ScsiCommand BuildRequestSense(uint8_t* data, uint32_t length);
// count is bytes in variable-block mode, blocks in fixed-block mode.
ScsiCommand BuildWrite(bool fixed, uint32_t count, uint8_t* data, uint32_t length);
ScsiCommand BuildWriteFilemarks(uint32_t count);

}  // namespace reelpipe
