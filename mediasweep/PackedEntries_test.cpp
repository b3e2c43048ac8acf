/*
 * Checks that packed entries come back byte for byte, including empty entries, repeats, an
 * embedded NUL and a long path, and that a second take returns nothing.
 */
#include "PackedEntries.h"

#include <gtest/gtest.h>

namespace mediasweep {
namespace {

TEST(PackedEntries, GivesBackEveryEntryExactly) {
  PackedEntries entries;
  const ResultList added = {"/a", "", "/a", std::string("n\0ul", 4), "/longer/path/than/sso.mov",
                            ""};
  for (const std::string& entry : added) entries.Add(entry);
  ASSERT_EQ(entries.size(), added.size());
  EXPECT_EQ(entries[3], added[3]);
  EXPECT_EQ(entries.TakeInOrder(), added);
  EXPECT_EQ(entries.TakeInOrder(), ResultList{});
}

}  // namespace
}  // namespace mediasweep
