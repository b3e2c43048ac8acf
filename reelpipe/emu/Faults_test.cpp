/*
 * Tests the command kind names, the parsing of check, fail and status values and of command
 * ranges, and how FaultInjector counts repeated writes against a fail range and a status range.
 */
#include "emu/Faults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace reelpipe::emu {
namespace {

TEST(FaultOptions, EveryCommandNameParsesAndUnknownOnesDoNot) {
  for (const char* name :
       {"modesense", "requestsense", "write", "filemark", "testunitready", "inquiry",
        "readposition", "rewind", "space", "locate", "read", "erase", "loadunload", "modeselect",
        "formatmedium", "logsense", "readelementstatus", "movemedium", "initializeelementstatus"})
    EXPECT_TRUE(CommandKindFromName(name).has_value()) << name;
  // Names are exact and case-sensitive; "other" is refused even though an Other kind exists.
  for (const char* name : {"", "Write", "writefilemarks", "other"})
    EXPECT_FALSE(CommandKindFromName(name).has_value()) << name;
}

TEST(FaultOptions, CheckAndFailOptionValues) {
  auto check = ParseCheckFault("write:3:0x0d:0:0x02");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->kind, CommandKind::Write);
  EXPECT_EQ(check->range.first, 3u);
  EXPECT_EQ(check->range.last, 3u);
  EXPECT_EQ(check->key, 0x0d);
  EXPECT_EQ(check->asc, 0);
  EXPECT_EQ(check->ascq, 2);

  auto fail = ParseFailFault("movemedium:0x10:timeout");
  ASSERT_TRUE(fail);
  EXPECT_EQ(fail->kind, CommandKind::MoveMedium);
  EXPECT_EQ(fail->range.first, 16u);
  EXPECT_EQ(fail->step, FailStep::Timeout);

  // In order these fail on: four fields, command 0, key 16 above four bits, ASC 256 above a byte,
  // an unknown kind, a non-number range, six fields, and "0x" with no digits.
  for (const char* bad : {"write:1:5:0x24", "write:0:5:0x24:0", "write:1:16:0:0", "write:1:5:256:0",
                          "nope:1:5:0:0", "write:x:5:0:0", "write:1:5:0:0:0", "write:1:0x:0:0"})
    EXPECT_FALSE(ParseCheckFault(bad)) << bad;
  for (const char* bad : {"write:1", "write:1:exec", "write:0:cdb", "read:-1:range", ":1:cdb"})
    EXPECT_FALSE(ParseFailFault(bad)) << bad;
}

TEST(FaultOptions, RangesOfCommandsAndTaskStatuses) {
  // "4+" runs to UINT64_MAX, and hex is read on both sides of a dash.
  const std::tuple<const char*, uint64_t, uint64_t> good[] = {
      {"7", 7, 7}, {"2-5", 2, 5}, {"3-3", 3, 3}, {"4+", 4, UINT64_MAX}, {"0x10-0x11", 16, 17}};
  for (auto [text, first, last] : good) {
    auto range = ParseCommandRange(text);
    ASSERT_TRUE(range) << text;
    EXPECT_EQ(range->first, first) << text;
    EXPECT_EQ(range->last, last) << text;
  }
  for (const char* bad : {"", "0", "0-3", "5-4", "+", "3++", "1-", "-2", "1-2-3", "2+3", "x+"})
    EXPECT_FALSE(ParseCommandRange(bad)) << bad;

  auto status = ParseStatusFault("filemark:2+:0x18");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->kind, CommandKind::Filemark);
  EXPECT_TRUE(status->range.Contains(2));
  EXPECT_TRUE(status->range.Contains(1000));
  EXPECT_FALSE(status->range.Contains(1));
  EXPECT_EQ(status->status, 0x18);
  for (const char* bad : {"write:1", "write:1:256", "write:0:8", "write:1:8:0", "nope:1:8"})
    EXPECT_FALSE(ParseStatusFault(bad)) << bad;

  // The injector hits every command of the range, and only those.
  FaultInjector faults({}, {{CommandKind::Write, CommandRange(2, 3), FailStep::Cdb}},
                       {*ParseStatusFault("write:3+:8")});
  // CommandKindOf takes this first byte as a write, as the expected hits show.
  const uint8_t write[6] = {0x0a};
  std::vector<std::pair<bool, bool>> hits;
  for (int i = 0; i < 4; ++i) {
    faults.Begin(write, 6);
    hits.emplace_back(faults.StepResult(FailStep::Cdb) != 0, faults.Status() != nullptr);
  }
  // Write 1 is in neither range; 2 is in the fail range 2-3 only; 3 is in both; 4 is in the status
  // range 3+ only.
  EXPECT_EQ(hits, (std::vector<std::pair<bool, bool>>{
                      {false, false}, {true, false}, {true, true}, {false, true}}));
}

}  // namespace
}  // namespace reelpipe::emu
