#pragma once
#include <cstdint>

namespace reelpipe::op {

// Operation codes of the tape (SSC) and media changer (SMC) commands in use.
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRewind = 0x01;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kFormatMedium = 0x04;
constexpr uint8_t kInitializeElementStatus = 0x07;
constexpr uint8_t kRead6 = 0x08;
constexpr uint8_t kWrite6 = 0x0a;
constexpr uint8_t kWriteFilemarks6 = 0x10;
constexpr uint8_t kSpace6 = 0x11;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kErase6 = 0x19;
constexpr uint8_t kModeSense6 = 0x1a;
constexpr uint8_t kLoadUnload = 0x1b;
constexpr uint8_t kLocate10 = 0x2b;
constexpr uint8_t kReadPosition = 0x34;
constexpr uint8_t kLogSense = 0x4d;
constexpr uint8_t kMoveMedium = 0xa5;
constexpr uint8_t kReadElementStatus = 0xb8;

// The length of a command block of this operation code, by its group; 0 for the vendor groups.
constexpr int CdbLength(uint8_t opcode) {
  switch (opcode >> 5) {
    case 0:
      return 6;
    case 1:
    case 2:
      return 10;
    case 4:
      return 16;
    case 5:
      return 12;
    default:
      return 0;
  }
}

}  // namespace reelpipe::op
