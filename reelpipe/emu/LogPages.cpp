/*
 * Answers LOG SENSE for the list of supported pages and for the TapeAlert page. Flags given at
 * construction are kept in alerts_ and each is reported once, since reading the built page clears
 * them; a raw page, when given, is returned as-is on every read and leaves the flags untouched.
 */
#include "emu/LogPages.h"

#include <algorithm>

namespace reelpipe::emu {

LogPages::LogPages(const std::vector<int>& tapeAlerts,
                   std::optional<std::vector<uint8_t>> rawAlertPage)
    : alerts_(65, false), rawAlertPage_(std::move(rawAlertPage)) {
  // Flags outside 1 to 64 are dropped without a message.
  for (int flag : tapeAlerts)
    if (flag >= 1 && flag <= 64) alerts_[static_cast<size_t>(flag)] = true;
}

Outcome LogPages::LogSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                           Direction direction) {
  if (cdb[1] & 0x03) return Outcome::Illegal();  // no saving, no parameter changes
  const uint8_t page = cdb[2] & 0x3f;
  // The allocation length is the big-endian pair in bytes 7 and 8.
  const uint32_t allocation = Be16(&cdb[7]);
  std::vector<uint8_t> data;
  if (page == 0x00) {
    // A header for page 0 with 2 bytes of parameters, then the two supported page codes, 0 and
    // 2Eh.
    data = {0x00, 0x00, 0x00, 0x02, 0x00, 0x2e};
  } else if (page == 0x2e && rawAlertPage_) {
    data = *rawAlertPage_;
  } else if (page == 0x2e) {
    // A 4-byte header plus 64 parameters of 5 bytes each, 324 bytes in all; every parameter
    // carries its flag number, control 03h, length 1 and the flag value.
    data.assign(4 + 64 * 5, 0);
    data[0] = 0x2e;
    data[2] = 0x01;
    data[3] = 0x40;  // 320 bytes of parameters
    for (int flag = 1; flag <= 64; ++flag) {
      uint8_t* p = &data[4 + 5 * static_cast<size_t>(flag - 1)];
      p[1] = static_cast<uint8_t>(flag);
      p[2] = 0x03;
      p[3] = 1;
      p[4] = alerts_[static_cast<size_t>(flag)] ? 1 : 0;
    }
    // The flags are cleared even when the allocation or the buffer lets fewer bytes through.
    std::fill(alerts_.begin(), alerts_.end(), false);  // reading the flags clears them
  } else {
    return Outcome::Illegal();
  }
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

}  // namespace reelpipe::emu
