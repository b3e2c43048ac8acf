/*
 * Drives LOG SENSE through the supported-pages list, two reads of TapeAlert, an unsupported page
 * and a short allocation length.
 */
#include "emu/LogPages.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace reelpipe::emu {
namespace {

Outcome Send(LogPages& logs, std::initializer_list<uint8_t> cdb, std::vector<uint8_t>& data) {
  std::vector<uint8_t> block(cdb);
  return logs.LogSense(block.data(), data.data(), static_cast<uint32_t>(data.size()),
                       Direction::FromDevice);
}

TEST(LogPages, TapeAlertPageReportsTheSetFlagsOnce) {
  LogPages logs({3, 20, 0, 65});  // flags outside 1 to 64 are never set
  std::vector<uint8_t> data(324, 0);
  // The allocation 0x0200 is 512 bytes, so the whole 6-byte list is sent; byte 5 is its second
  // page code.
  Outcome pages = Send(logs, {0x4d, 0, 0x00, 0, 0, 0, 0, 0x02, 0, 0}, data);
  EXPECT_EQ(pages.transferred, 6u);
  EXPECT_EQ(data[5], 0x2e);

  auto readAlerts = [&] {
    data.assign(324, 0);
    // With 512 bytes allowed, the full 324-byte page (4 header bytes and 64 parameters of 5)
    // arrives.
    Outcome reply = Send(logs, {0x4d, 0, 0x2e, 0, 0, 0, 0, 0x02, 0, 0}, data);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.transferred, 324u);
    std::vector<int> set;
    EXPECT_EQ((data[2] << 8) | data[3], 320);
    for (int i = 0; i < 64; ++i) {
      const uint8_t* p = &data[4 + 5 * i];
      EXPECT_EQ((p[0] << 8) | p[1], i + 1);
      EXPECT_EQ(p[3], 1);
      if (p[4]) set.push_back(i + 1);
    }
    return set;
  };
  EXPECT_EQ(readAlerts(), std::vector<int>({3, 20}));
  EXPECT_EQ(readAlerts(), std::vector<int>());  // reading clears them
  // Page 31h is not kept, so the command ends in ILLEGAL REQUEST, key 5 with ASC 24h.
  Outcome unknown = Send(logs, {0x4d, 0, 0x31, 0, 0, 0, 0, 0x02, 0, 0}, data);
  EXPECT_EQ(unknown.status, kCheckCondition);
  EXPECT_EQ(unknown.sense[2], 5);
  EXPECT_EQ(unknown.sense[12], 0x24);
  // Only the first 100 bytes fit the allocation length.
  Outcome shortened = Send(logs, {0x4d, 0, 0x2e, 0, 0, 0, 0, 0, 100, 0}, data);
  EXPECT_EQ(shortened.transferred, 100u);
}

}  // namespace
}  // namespace reelpipe::emu
