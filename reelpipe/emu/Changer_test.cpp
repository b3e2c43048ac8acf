/*
 * Drives a changer with raw command blocks. It reads storage and drive element status before and
 * after moves, then checks the sense each refused move returns, port lock included.
 */
#include "emu/Changer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace reelpipe::emu {
namespace {

// key, ASC, ASCQ of a CHECK CONDITION
std::tuple<int, int, int> Check(const Outcome& outcome) {
  // Fixed-format sense: the key is the low nibble of byte 2, ASC and ASCQ are bytes 12 and 13.
  EXPECT_EQ(outcome.status, kCheckCondition);
  return {outcome.sense[2] & 0x0f, outcome.sense[12], outcome.sense[13]};
}

// Two drives at 1 and 2, 24 slots from 4096, one port at 16.
ChangerConfig Library() {
  // The fields not set here keep their defaults: transport 0, drives from 1, slots from 1000h,
  // port at 10h.
  ChangerConfig config;
  config.present = true;
  config.drives = 2;
  config.slots = 24;
  config.ports = 1;
  config.tapes = {{0x1000, "TAPE01L6"}, {0x1002, ""}};
  return config;
}

TEST(Changer, ElementStatusFollowsTheMoves) {
  Changer changer(Library());
  std::vector<uint8_t> data(524288, 0);
  auto storage = [&] {
    std::fill(data.begin(), data.end(), 0);
    // VOLTAG with type 2, from 1000h for 24 elements. Allocation bytes 7-9 read 080000h, the size
    // of the 524288-byte buffer.
    const uint8_t cdb[] = {0xb8, 0x12, 0x10, 0, 0, 0x18, 0, 0x08, 0, 0, 0, 0};
    return changer.ReadElementStatus(cdb, data.data(), 524288, Direction::FromDevice);
  };
  // Descriptors follow the 8-byte report header and the 8-byte page header. data[11] is the low
  // byte of the page's descriptor length.
  auto descriptor = [&](int i) { return &data[16 + data[11] * i]; };
  Outcome reply = storage();
  ASSERT_EQ(reply.status, 0u);
  EXPECT_EQ((data[2] << 8) | data[3], 24);
  // Byte 8 is the first page's type code, 2 for storage.
  EXPECT_EQ(data[8], 2);
  ASSERT_EQ(data[11], 48);
  EXPECT_EQ(reply.transferred, 16u + 24u * 48u);
  EXPECT_EQ(descriptor(0)[2] & 0x09, 0x09);  // full, accessible
  EXPECT_EQ(std::string(reinterpret_cast<char*>(descriptor(0) + 12), 8), "TAPE01L6");
  EXPECT_EQ(descriptor(1)[2] & 0x01, 0);
  EXPECT_EQ(descriptor(2)[2] & 0x01, 1);
  EXPECT_EQ(descriptor(2)[12], 0);  // no label

  auto move = [&](uint16_t from, uint16_t to, uint8_t control = 0) {
    const uint8_t cdb[] = {
        0xa5, 0, 0, 0,      uint8_t(from >> 8), uint8_t(from), uint8_t(to >> 8), uint8_t(to),
        0,    0, 0, control};
    return changer.MoveMedium(cdb);
  };
  EXPECT_EQ(move(0x1000, 2).status, 0u);
  std::vector<uint8_t> drives(52 * 2 + 128, 0);
  // VOLTAG with type 4, from element 1 for two drives, allocation 232.
  const uint8_t driveStatus[] = {0xb8, 0x14, 0, 1, 0, 2, 0, 0, 232, 0, 0, 0};
  ASSERT_EQ(
      changer.ReadElementStatus(driveStatus, drives.data(), 232, Direction::FromDevice).status, 0u);
  // The second descriptor belongs to drive 2.
  const uint8_t* second = &drives[16 + drives[11]];
  EXPECT_EQ(second[2] & 0x01, 1);
  EXPECT_EQ((second[10] << 8) | second[11], 0x1000);  // where it came from
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second + 12), 8), "TAPE01L6");
  storage();
  EXPECT_EQ(descriptor(0)[2] & 0x01, 0);

  EXPECT_EQ(Check(move(0x1001, 1)), std::make_tuple(5, 0x3b, 0x0e));  // empty source
  EXPECT_EQ(Check(move(2, 0x1002)), std::make_tuple(5, 0x3b, 0x0d));  // full destination
  // 1000h + 24 is one past the last slot.
  EXPECT_EQ(Check(move(0x1000 + 24, 1)), std::make_tuple(5, 0x21, 0x01));
  EXPECT_EQ(move(16, 16, 0x80).status, 0u);
  EXPECT_TRUE(changer.portLocked());
  // A slot-to-port move while the port is locked gives NOT READY.
  EXPECT_EQ(Check(move(0x1002, 16)), std::make_tuple(2, 0x04, 0x00));
  EXPECT_EQ(move(16, 16, 0x40).status, 0u);
  EXPECT_EQ(move(0x1002, 16).status, 0u);
  // The cartridge from 1002h has no label, so it is present but reads as an empty tag.
  EXPECT_EQ(changer.TapeIn(16), std::optional<std::string>(""));
  EXPECT_EQ(move(2, 0x1000).status, 0u);
  EXPECT_EQ(changer.TapeIn(0x1000), std::optional<std::string>("TAPE01L6"));
}

}  // namespace
}  // namespace reelpipe::emu
