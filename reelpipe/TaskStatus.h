#pragma once
#include <cstdint>

namespace reelpipe {

// The name of a SCSI task status byte, as a device reports it; "unknown status" for a value
// that none defines.
const char* TaskStatusName(uint32_t status);

}  // namespace reelpipe
