#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "BigEndian.h"
#include "platform/DriveLayer.h"

namespace reelpipe::emu {

// Sense bytes of the fixed format.
namespace sense {
constexpr uint8_t kFilemark = 0x80;
constexpr uint8_t kEom = 0x40;
constexpr uint8_t kIli = 0x20;
constexpr uint8_t kNoSense = 0x0;
constexpr uint8_t kNotReady = 0x2;
constexpr uint8_t kMediumError = 0x3;
constexpr uint8_t kIllegalRequest = 0x5;
constexpr uint8_t kDataProtect = 0x7;
constexpr uint8_t kBlankCheck = 0x8;
constexpr uint8_t kVolumeOverflow = 0xd;
}  // namespace sense

// What a command ends with: its status, sense data and the bytes it moved.
struct Outcome {
  uint32_t status = 0;
  SenseData sense{};
  uint64_t transferred = 0;

  static Outcome Good(uint64_t transferred = 0) {
    Outcome o;
    o.transferred = transferred;
    return o;
  }
  // Fixed-format sense; flags carry FILEMARK, EOM and ILI. With a residue the INFORMATION
  // field is valid.
  static Outcome Check(uint8_t flagsAndKey, uint8_t asc, uint8_t ascq,
                       std::optional<uint32_t> information = std::nullopt,
                       uint64_t transferred = 0) {
    Outcome o;
    o.status = kCheckCondition;
    o.transferred = transferred;
    o.sense[0] = information ? 0xf0 : 0x70;
    o.sense[2] = flagsAndKey;
    if (information) PutBe32(&o.sense[3], *information);
    o.sense[7] = 10;
    o.sense[12] = asc;
    o.sense[13] = ascq;
    return o;
  }
  static Outcome Illegal() { return Check(sense::kIllegalRequest, 0x24, 0x00); }
  static Outcome NoMedium() { return Check(sense::kNotReady, 0x3a, 0x00); }
  static Outcome WriteProtected() { return Check(sense::kDataProtect, 0x27, 0x00); }
};

// Copies what the device has to send into the data range, as far as the allocation length
// and the range allow.
inline uint64_t SendData(const uint8_t* data, size_t available, uint32_t allocation,
                         uint8_t* buffer, uint32_t length, Direction direction) {
  if (direction != Direction::FromDevice || buffer == nullptr) return 0;
  size_t n = std::min<size_t>({available, allocation, length});
  if (n > 0) std::memcpy(buffer, data, n);  // an empty page may have no storage at all
  return n;
}

// Space-padded, as INQUIRY carries text fields.
inline void PutPadded(uint8_t* p, size_t width, const std::string& text) {
  std::memset(p, ' ', width);
  std::memcpy(p, text.data(), std::min(width, text.size()));
}

}  // namespace reelpipe::emu
