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

ScsiCommand BuildTestUnitReady();
ScsiCommand BuildInquiry(uint8_t* data, uint32_t length);
ScsiCommand BuildInquirySerialNumber(uint8_t* data, uint32_t length);
ScsiCommand BuildReadPosition(uint8_t* data, uint32_t length);
ScsiCommand BuildRetension();
ScsiCommand BuildRewind();
// data: the 12-byte parameter list, filled here with one block descriptor.
constexpr uint32_t kModeSelectListLength = 12;
ScsiCommand BuildModeSelectBlockLength(uint8_t* data, uint32_t blockLength);
ScsiCommand BuildFormatMedium();
ScsiCommand BuildLocatePartition(uint8_t partition);
ScsiCommand BuildLocateBlock(uint32_t block);
// count is bytes in variable-block mode, blocks in fixed-block mode.
ScsiCommand BuildRead(bool fixed, uint32_t count, uint8_t* data, uint32_t length);
ScsiCommand BuildErase(bool longErase);
// Negative counts space backwards: the field is 24-bit two's complement.
ScsiCommand BuildSpaceFilemarks(int32_t count);
ScsiCommand BuildSpaceEndOfData();
ScsiCommand BuildLoad();
ScsiCommand BuildUnload();
ScsiCommand BuildLogSenseTapeAlert(uint8_t* data, uint32_t length);

}  // namespace reelpipe
