/*
 * Tests DistinctEntries: repeats collapse, the collector can be used again after TakeSorted,
 * growing keeps every entry, and the sort agrees with plain byte comparison with and without a
 * long shared beginning.
 */
#include "DistinctEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace mediasweep {
namespace {

TEST(DistinctEntries, HoldsEachEntryOnceAndGivesThemSorted) {
  DistinctEntries entries;
  // Upper case orders before lower case and the two high bytes come after both, as bytes compare
  // unsigned; the empty entry comes first.
  for (const char* entry : {"b", "\xC3\xA9", "B", "a", "b", "", "A", "a", ""}) entries.Add(entry);
  EXPECT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.TakeSorted(), (ResultList{"", "A", "B", "a", "b", "\xC3\xA9"}));
  EXPECT_EQ(entries.size(), 0u);
  entries.Add("again");
  EXPECT_EQ(entries.TakeSorted(), ResultList{"again"});
}

TEST(DistinctEntries, ARepeatedRecordCostsOneEntry) {
  DistinctEntries entries;
  for (int i = 0; i < 1000000; ++i) entries.Add("/Volumes/a");
  EXPECT_EQ(entries.size(), 1u);
}

TEST(DistinctEntries, ManyDistinctEntriesSurviveGrowing) {
  DistinctEntries entries;
  for (int round = 0; round < 2; ++round) {
    // A hundred thousand entries force many rounds of Grow, and the second round finds every entry
    // already held.
    for (int i = 99999; i >= 0; --i) entries.Add("/clip" + std::to_string(i));
  }
  const ResultList sorted = entries.TakeSorted();
  ASSERT_EQ(sorted.size(), 100000u);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(DistinctEntries, SortsAsByteComparisonDoesWhateverTheEntriesShare) {
  std::mt19937 random(3);
  // Zero bytes check that a missing byte in KeyAt, which also counts as 0, still leaves a shorter
  // entry before a longer one; 0xFF checks unsigned order.
  const std::string alphabet("/a\0\xFF", 4);
  for (const std::string prefix : {"", "/Volumes/Media/Reel 007/clip-"}) {
    DistinctEntries entries;
    ResultList expected;
    for (int i = 0; i < 3000; ++i) {
      std::string entry = prefix;
      for (size_t n = random() % 24; n > 0; --n) entry += alphabet[random() % alphabet.size()];
      entries.Add(entry);
      expected.push_back(entry);
    }
    std::sort(expected.begin(), expected.end());  // unsigned bytes, letter case counts
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(entries.TakeSorted(), expected) << prefix;
  }
}

}  // namespace
}  // namespace mediasweep
