#include "CommandTable.h"

#include <gtest/gtest.h>

#include <string>

#include "OperationCodes.h"

namespace reelpipe {
namespace {

TEST(CommandTable, OneRowPerOperationCodeWithTheLengthOfItsGroup) {
  auto table = CommandTable();
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    const CommandSpec& row = *table[i];
    SCOPED_TRACE(row.name);
    if (i > 0) {
      EXPECT_LT(table[i - 1]->opcode, row.opcode);  // ascending, so each code once
    }
    EXPECT_NE(std::string(row.name), "");
    // The length the operation code's group gives, so a drive reads the whole block.
    EXPECT_EQ(row.cdbLength, op::CdbLength(row.opcode));
    // A command that ends the run says why at every step it looks at.
    if (row.onFailure == OnFailure::ExitWith1 || row.onFailure == OnFailure::ExitWith2) {
      EXPECT_NE(row.cdbFailed.text, nullptr);
      EXPECT_NE(row.executeFailed.text, nullptr);
    }
  }
}

}  // namespace
}  // namespace reelpipe
