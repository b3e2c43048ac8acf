/*
 * Checks that a changer written into an image and read back keeps its layout, port lock,
 * inaccessible elements, and each cartridge's place and source. Also checks that malformed changer
 * sections are refused with a message and leave the result empty.
 */
#include "emu/ChangerImage.h"

#include <gtest/gtest.h>

#include <string>

namespace reelpipe::emu {
namespace {

TEST(ChangerImage, KeepsTheCartridgesWhereTheyLieAndWhereTheyCameFrom) {
  ChangerConfig config;
  ASSERT_TRUE(ParseChangerLayout("0:2@1:24@4096:1@16", config));
  // 4096 has no source given, so it counts as home. 4097 holds an unlabeled cartridge the
  // transport cannot reach.
  config.tapes = {{4096, "TAPE01L6"}, {4097, ""}};
  config.noAccess = {4097};
  Changer changer(config);
  // MOVE MEDIUM with transport 0, from 1000h (4096) to drive 2.
  const uint8_t move[] = {0xa5, 0, 0, 0, 0x10, 0x00, 0, 0x02, 0, 0, 0, 0};
  ASSERT_EQ(changer.MoveMedium(move).status, 0u);
  // Port 16 as both source and destination, with the lock bit 80h in the control byte.
  const uint8_t lock[] = {0xa5, 0, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0x80};
  ASSERT_EQ(changer.MoveMedium(lock).status, 0u);

  ImageFile image;
  AddChanger(image, changer);
  // Drive 2 keeps 4096 as its source. 4097 shows its own address because the slot default was
  // written out explicitly.
  EXPECT_EQ(image.Format(),
            "reelpipe-emu image 1\n"
            "[changer]\n"
            "layout 0:2@1:24@4096:1@16\n"
            "port-locked yes\n"
            "no-access 4097\n"
            "cartridge 2 4096 TAPE01L6\n"
            "cartridge 4097 4097\n");

  ImageFile read;
  ASSERT_EQ(read.Parse(image.Format()), "");
  std::optional<ChangerConfig> restored;
  ASSERT_EQ(ReadChanger(read, restored), "");
  ASSERT_TRUE(restored);
  Changer again(*restored);
  EXPECT_TRUE(again.portLocked());
  EXPECT_EQ(again.TapeIn(2), std::optional<std::string>("TAPE01L6"));
  // Back to where it came from.
  const uint8_t home[] = {0xa5, 0, 0, 0, 0, 2, 0x10, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(again.MoveMedium(home).status, 0u);
  ImageFile after;
  AddChanger(after, again);
  // The slot's source is back to its own address.
  EXPECT_NE(after.Format().find("cartridge 4096 4096 TAPE01L6\n"), std::string::npos);
}

TEST(ChangerImage, RefusesWhatNoChangerCouldHold) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},  // no changer section: none
      {"[changer]\nport-locked no\n", "the changer section has no layout"},
      {"[changer]\nlayout 0:2@1\n", "line 3: bad layout \"0:2@1\""},
      {"[changer]\nlayout 0:2@1:24@4096:1@16\ncartridge 4096\n", "line 4: bad cartridge \"4096\""},
      {"[changer]\nlayout 0:2@1:24@4096:1@16\ncartridge 9 0\n",
       "the changer section: no drive, slot or port at 9 for a cartridge"},
      {"[changer]\nlayout 0:2@1:24@4096:1@16\nport-locked maybe\n",
       "line 4: port-locked must be yes or no"},
      {"[changer]\nlayout 0:2@1:24@4096:1@16\nrobot 2\n", "line 4: unknown changer line robot"},
  };
  for (const auto& [text, fault] : cases) {
    ImageFile image;
    ASSERT_EQ(image.Parse(std::string("reelpipe-emu image 1\n") + text), "") << text;
    std::optional<ChangerConfig> changer;
    EXPECT_EQ(ReadChanger(image, changer), fault) << text;
    EXPECT_EQ(changer.has_value(), false) << text;
  }
}

}  // namespace
}  // namespace reelpipe::emu
