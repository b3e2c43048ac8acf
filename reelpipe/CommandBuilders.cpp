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

}  // namespace reelpipe
