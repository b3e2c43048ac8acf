/*
 * Reads and writes big-endian unsigned fields of two, three and four bytes; each wider form puts
 * the top byte first and hands the rest to the next narrower one.
 */
#pragma once
#include <cstdint>

namespace reelpipe {

// SCSI fields are big-endian whatever their width.

inline uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
// Example: bytes 01 02 03 give 0x010203.
inline uint32_t Be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | Be16(p + 1); }
inline uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | Be24(p + 1); }

inline void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBe24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 16);
  PutBe16(p + 1, v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  PutBe24(p + 1, v);
}

}  // namespace reelpipe
