#include "ResultList.h"

#include <gtest/gtest.h>

namespace mediasweep {
namespace {

TEST(ResultList, SortsByUnsignedBytesCaseSensitive) {
  ResultList list = {"b", "\xC3\xA9", "B", "a", "A"};
  SortByBytes(list);
  EXPECT_EQ(list, (ResultList{"A", "B", "a", "b", "\xC3\xA9"}));
}

TEST(ResultList, RemovesEntriesHoldingATextAndNeighbouringRepeats) {
  ResultList list = {"/x/Render Files/a", "/y", "/y", "/render files", "/y", "Render Files"};
  RemoveEntriesContaining(list, "Render Files");
  EXPECT_EQ(list, (ResultList{"/y", "/y", "/render files", "/y"}));
  RemoveRepeats(list);
  EXPECT_EQ(list, (ResultList{"/y", "/render files", "/y"}));
}

}  // namespace
}  // namespace mediasweep
