#include "emu/Faults.h"

#include <gtest/gtest.h>

namespace reelpipe::emu {
namespace {

TEST(FaultOptions, EveryCommandNameParsesAndUnknownOnesDoNot) {
  for (const char* name :
       {"modesense", "requestsense", "write", "filemark", "testunitready", "inquiry",
        "readposition", "rewind", "space", "locate", "read", "erase", "loadunload", "modeselect",
        "formatmedium", "logsense", "readelementstatus", "movemedium", "initializeelementstatus"})
    EXPECT_TRUE(CommandKindFromName(name).has_value()) << name;
  for (const char* name : {"", "Write", "writefilemarks", "other"})
    EXPECT_FALSE(CommandKindFromName(name).has_value()) << name;
}

TEST(FaultOptions, CheckAndFailOptionValues) {
  auto check = ParseCheckFault("write:3:0x0d:0:0x02");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->kind, CommandKind::Write);
  EXPECT_EQ(check->n, 3u);
  EXPECT_EQ(check->key, 0x0d);
  EXPECT_EQ(check->asc, 0);
  EXPECT_EQ(check->ascq, 2);

  auto fail = ParseFailFault("movemedium:0x10:timeout");
  ASSERT_TRUE(fail);
  EXPECT_EQ(fail->kind, CommandKind::MoveMedium);
  EXPECT_EQ(fail->n, 16u);
  EXPECT_EQ(fail->step, FailStep::Timeout);

  for (const char* bad : {"write:1:5:0x24", "write:0:5:0x24:0", "write:1:16:0:0", "write:1:5:256:0",
                          "nope:1:5:0:0", "write:x:5:0:0", "write:1:5:0:0:0", "write:1:0x:0:0"})
    EXPECT_FALSE(ParseCheckFault(bad)) << bad;
  for (const char* bad : {"write:1", "write:1:exec", "write:0:cdb", "read:-1:range", ":1:cdb"})
    EXPECT_FALSE(ParseFailFault(bad)) << bad;
}

}  // namespace
}  // namespace reelpipe::emu
