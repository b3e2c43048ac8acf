/*
 * Shows that matching is case-sensitive and that repeated entries without the text all stay, in
 * their order.
 */
#include "ResultList.h"

#include <gtest/gtest.h>

namespace mediasweep {
namespace {

TEST(ResultList, RemovesEntriesHoldingAText) {
  ResultList list = {"/x/Render Files/a", "/y", "/y", "/render files", "/y", "Render Files"};
  RemoveEntriesContaining(list, "Render Files");
  EXPECT_EQ(list, (ResultList{"/y", "/y", "/render files", "/y"}));
}

}  // namespace
}  // namespace mediasweep
