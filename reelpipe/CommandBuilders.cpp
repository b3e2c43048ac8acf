/*
 * Turns each command row into a ready ScsiCommand. A builder starts from the row, fills the
 * command-block bytes that vary with its arguments, and attaches the caller's buffer as the single
 * data range. Multi-byte fields are written big-endian through the PutBe helpers, so a 16-bit
 * element address 0x0102 lands as bytes 01 02. Nothing here runs a command or allocates memory.
 * The caller sends the result and must keep the buffer alive until the command has run, since only
 * its pointer is stored.
 */
#include "CommandBuilders.h"

#include <algorithm>

#include "BigEndian.h"

namespace reelpipe {
namespace {

// The one data range of a command, in the direction of its row.
ScsiCommand WithData(ScsiCommand command, uint8_t* data, uint32_t length) {
  command.data = data;
  command.dataLength = length;
  return command;
}

// READ(6) and WRITE(6) share their block: the FIXED bit and a 24-bit count of blocks or bytes.
ScsiCommand Transfer6(const CommandSpec& spec, bool fixed, uint32_t count, uint8_t* data,
                      uint32_t length) {
  ScsiCommand command(spec);
  // Bit 0 of byte 1 is FIXED. With it clear, the count in bytes 2 to 4 is a byte count, so count
  // 65536 goes out as 01 00 00.
  command.cdb[1] = fixed ? 0x01 : 0x00;
  PutBe24(&command.cdb[2], count);
  return WithData(command, data, length);
}

}  // namespace

ScsiCommand BuildModeSense(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kModeSense);
  command.cdb[2] = 0x0f;  // page 0Fh, data compression
  command.cdb[4] = 0x10;
  return WithData(command, data, length);
}

ScsiCommand BuildRequestSense(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kRequestSense);
  // The allocation length field is one byte, so a larger buffer is clamped: length 300 gives 255,
  // while the data range keeps all 300 bytes.
  command.cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 0xff));
  return WithData(command, data, length);
}

ScsiCommand BuildWrite(bool fixed, uint32_t count, uint8_t* data, uint32_t length) {
  return Transfer6(commands::kWrite, fixed, count, data, length);
}

ScsiCommand BuildWriteFilemarks(uint32_t count) {
  ScsiCommand command(commands::kWriteFilemarks);
  PutBe24(&command.cdb[2], count);
  return command;
}

ScsiCommand BuildChangerSense(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kChangerSense);
  command.cdb[2] = 0x1d;  // current values
  command.cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 0xff));
  return WithData(command, data, length);
}

ScsiCommand BuildReadElementStatus(const CommandSpec& row, uint8_t elementType, uint16_t first,
                                   uint16_t count, uint8_t* data, uint32_t length) {
  ScsiCommand command(row);
  // Bit 4 asks for volume tags and the low four bits carry the element type. The mask keeps a high
  // nibble in elementType from reaching other bits, so type 4 and type 0x14 both yield 0x14.
  command.cdb[1] = static_cast<uint8_t>(0x10 | (elementType & 0x0f));  // VOLTAG
  PutBe16(&command.cdb[2], first);
  PutBe16(&command.cdb[4], count);
  // Bytes 7 to 9 hold the allocation length, the same value used for the data range, so the device
  // is told exactly the buffer's size.
  PutBe24(&command.cdb[7], length);
  return WithData(command, data, length);
}

ScsiCommand BuildInitializeElementStatus() {
  return ScsiCommand(commands::kInitializeElementStatus);
}

ScsiCommand BuildMoveMedium(uint16_t source, uint16_t destination, bool invert) {
  ScsiCommand command(commands::kMoveMedium);
  PutBe16(&command.cdb[4], source);
  PutBe16(&command.cdb[6], destination);
  command.cdb[10] = invert ? 0x01 : 0x00;
  return command;
}

ScsiCommand BuildLockUnlock(uint16_t port, bool lock) {
  ScsiCommand command(commands::kLockUnlock);
  PutBe16(&command.cdb[4], port);
  PutBe16(&command.cdb[6], port);
  command.cdb[11] = lock ? 0x80 : 0x40;
  return command;
}

ScsiCommand BuildTestUnitReady() { return ScsiCommand(commands::kTestUnitReady); }

ScsiCommand BuildInquiry(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kInquiry);
  command.cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 0xff));
  return WithData(command, data, length);
}

ScsiCommand BuildInquirySerialNumber(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kInquirySerialNumber);
  command.cdb[1] = 0x01;  // vital product data
  command.cdb[2] = 0x80;  // unit serial number
  command.cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 0xff));
  return WithData(command, data, length);
}

ScsiCommand BuildReadPosition(uint8_t* data, uint32_t length) {
  return WithData(ScsiCommand(commands::kReadPosition), data, length);
}

ScsiCommand BuildRetension() {
  ScsiCommand command(commands::kRetension);
  command.cdb[4] = 0x0a;  // RETEN and HOLD: the tape stays loaded
  return command;
}

ScsiCommand BuildRewind() { return ScsiCommand(commands::kRewind); }

ScsiCommand BuildModeSelectBlockLength(uint8_t* data, uint32_t blockLength) {
  ScsiCommand command(commands::kModeSelect);
  command.cdb[1] = 0x10;  // page format
  command.cdb[4] = kModeSelectListLength;
  // The whole list is zeroed first, so the density code, block count and reserved bytes go out as
  // zero and no earlier buffer contents reach the drive.
  std::fill(data, data + kModeSelectListLength, uint8_t{0});
  data[2] = 0x10;  // buffered mode 1
  data[3] = 0x08;  // one block descriptor
  // Bytes 9 to 11 are the descriptor's 24-bit block length. The mask drops higher bits, so
  // 0x01000000 would be sent as 0, which asks for variable-block mode.
  PutBe24(&data[9], blockLength & 0xffffff);
  return WithData(command, data, kModeSelectListLength);
}

ScsiCommand BuildFormatMedium() { return ScsiCommand(commands::kFormatMedium); }

ScsiCommand BuildLocatePartition(uint8_t partition) {
  ScsiCommand command(commands::kLocatePartition);
  command.cdb[1] = 0x02;  // change partition
  command.cdb[8] = partition;
  return command;
}

ScsiCommand BuildLocateBlock(uint32_t block) {
  ScsiCommand command(commands::kLocateBlock);
  PutBe32(&command.cdb[3], block);
  return command;
}

ScsiCommand BuildRead(bool fixed, uint32_t count, uint8_t* data, uint32_t length) {
  return Transfer6(commands::kRead, fixed, count, data, length);
}

ScsiCommand BuildErase(bool longErase) {
  // Both erases share the opcode, and the row is picked for its timeout: 5 minutes for short, 4
  // hours for long. Bit 0 of byte 1 is the LONG bit.
  ScsiCommand command(longErase ? commands::kEraseLong : commands::kEraseShort);
  command.cdb[1] = longErase ? 0x01 : 0x00;
  return command;
}

ScsiCommand BuildSpaceFilemarks(int32_t count) {
  ScsiCommand command(commands::kSpaceFilemarks);
  command.cdb[1] = 0x01;
  // Code 1 in byte 1 spaces over filemarks. The cast keeps the two's complement bits, so -2
  // becomes 0xFFFFFFFE, whose low three bytes FF FF FE are -2 in 24 bits.
  PutBe24(&command.cdb[2], static_cast<uint32_t>(count));
  return command;
}

ScsiCommand BuildSpaceEndOfData() {
  ScsiCommand command(commands::kSpaceEndOfData);
  command.cdb[1] = 0x03;
  return command;
}

ScsiCommand BuildLoad() {
  ScsiCommand command(commands::kLoad);
  command.cdb[4] = 0x01;
  return command;
}

ScsiCommand BuildUnload() { return ScsiCommand(commands::kUnload); }

ScsiCommand BuildLogSenseTapeAlert(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kLogSenseTapeAlert);
  command.cdb[2] = 0x2e;          // current values of the TapeAlert page
  PutBe16(&command.cdb[7], 512);  // allocation length
  return WithData(command, data, length);
}

}  // namespace reelpipe
