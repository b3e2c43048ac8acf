#include "CommandBuilders.h"

#include <algorithm>

#include "BigEndian.h"

namespace reelpipe {

ScsiCommand BuildModeSense(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kModeSense);
  command.cdb[2] = 0x0f;  // page 0Fh, data compression
  command.cdb[4] = 0x10;
  command.data = data;
  command.dataLength = length;
  return command;
}

ScsiCommand BuildRequestSense(uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kRequestSense);
  command.cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 0xff));
  command.data = data;
  command.dataLength = length;
  return command;
}

ScsiCommand BuildWrite(bool fixed, uint32_t count, uint8_t* data, uint32_t length) {
  ScsiCommand command(commands::kWrite);
  command.cdb[1] = fixed ? 0x01 : 0x00;
  PutBe24(&command.cdb[2], count);
  command.data = data;
  command.dataLength = length;
  return command;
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
  command.data = data;
  command.dataLength = length;
  return command;
}

ScsiCommand BuildReadElementStatus(const CommandSpec& row, uint8_t elementType, uint16_t first,
                                   uint16_t count, uint8_t* data, uint32_t length) {
  ScsiCommand command(row);
  command.cdb[1] = static_cast<uint8_t>(0x10 | (elementType & 0x0f));  // VOLTAG
  PutBe16(&command.cdb[2], first);
  PutBe16(&command.cdb[4], count);
  PutBe24(&command.cdb[7], length);
  command.data = data;
  command.dataLength = length;
  return command;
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

}  // namespace reelpipe
