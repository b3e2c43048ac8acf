/*
 * Runs all three splitters over one table of texts, so each row shows how the rules differ on the
 * same input.
 */
#include "LineSplitting.h"

#include <gtest/gtest.h>

namespace mediasweep {
namespace {

using Lines = std::vector<std::string>;

TEST(LineSplitting, EachRuleOnTheSameTexts) {
  struct Case {
    std::string text;
    Lines anyBreak, lineFeedsDroppingEmpty, lineFeedsKeepingAll;
  };
  // In the "\r\r\n" row, the first rule sees a lone CR and then a CR LF, which is two breaks; the
  // LF-only rules see a single break.
  const Case cases[] = {
      {"", {}, {}, {""}},
      {"a", {"a"}, {"a"}, {"a"}},
      {"a\n", {"a"}, {"a"}, {"a", ""}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a\r", "b\rc", "d"}, {"a\r", "b\rc", "d"}},
      {"a\n\n\nb\n\n", {"a", "", "", "b", ""}, {"a", "b"}, {"a", "", "", "b", "", ""}},
      {"\r\r\n", {"", ""}, {"\r\r"}, {"\r\r", ""}},
      {"\n", {""}, {}, {"", ""}},
  };
  for (const Case& c : cases) {
    // Prints the text escaped, so a failure shows its row with the CR and LF bytes visible.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(SplitAtAnyLineBreak(c.text), c.anyBreak);
    EXPECT_EQ(SplitAtLineFeedsDroppingEmpty(c.text), c.lineFeedsDroppingEmpty);
    EXPECT_EQ(SplitAtLineFeedsKeepingAll(c.text), c.lineFeedsKeepingAll);
  }
}

}  // namespace
}  // namespace mediasweep
