#include "CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "OperationCodes.h"

namespace reelpipe {
namespace {

TEST(CommandTable, RowsByOperationCodeWithTheLengthOfItsGroup) {
  auto table = CommandTable();
  ASSERT_FALSE(table.empty());
  std::set<std::string> names;
  for (size_t i = 0; i < table.size(); ++i) {
    const CommandSpec& row = *table[i];
    SCOPED_TRACE(row.name);
    if (i > 0) {
      EXPECT_LE(table[i - 1]->opcode, row.opcode);
    }
    EXPECT_NE(std::string(row.name), "");
    EXPECT_TRUE(names.insert(row.name).second) << "two rows of one name";
    // A data command says what it moves; one without data has no range to refuse.
    EXPECT_EQ(row.direction == Direction::None, row.rangeFailed.text == nullptr);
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
