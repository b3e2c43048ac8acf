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

// The changer's element address assignment page (1Dh); length is at most 255.
ScsiCommand BuildChangerSense(uint8_t* data, uint32_t length);
// row: kReadDriveStatus or kReadElementStatus; volume tags are asked for; length is the
// allocation length, at most 24 bits.
ScsiCommand BuildReadElementStatus(const CommandSpec& row, uint8_t elementType, uint16_t first,
                                   uint16_t count, uint8_t* data, uint32_t length);
ScsiCommand BuildInitializeElementStatus();
// Through the changer's default transport.
ScsiCommand BuildMoveMedium(uint16_t source, uint16_t destination, bool invert);
// A move of the port to itself whose vendor-specific control bits lock or unlock it.
ScsiCommand BuildLockUnlock(uint16_t port, bool lock);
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
