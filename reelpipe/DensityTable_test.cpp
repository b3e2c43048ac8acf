/*
 * Checks the density table's shape and DensityName against it. The first test rebuilds the table
 * into maps and confirms strictly ascending codes. It then compares every lookup from -2 to 0x1FF
 * with the map and pins the single duplicated name. The second test spot-checks listed codes and
 * gaps.
 */
#include "DensityTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace reelpipe {
namespace {

const std::string kUnrecognized = "Unrecognized tape density";

TEST(DensityTableTest, SeventyAscendingRowsAndEveryLookupAgreesWithThem) {
  // Pins the row count, so an added or dropped row is noticed here first.
  ASSERT_EQ(kDensityRows, 70);
  std::map<int32_t, std::string> rows;
  std::map<std::string, std::set<int32_t>> byName;
  for (int i = 0; i < kDensityRows; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_LT(density_tbl[i - 1].code, density_tbl[i].code);  // ascending, so each code once
    }
    ASSERT_NE(density_tbl[i].name, nullptr);
    EXPECT_NE(density_tbl[i].name, kUnrecognized);
    rows[density_tbl[i].code] = density_tbl[i].name;
    byName[density_tbl[i].name].insert(density_tbl[i].code);
  }
  EXPECT_EQ(rows.begin()->first, 0x00);
  EXPECT_EQ(rows.rbegin()->first, 0x90);
  // The range covers negative codes, every listed code, the gaps and values past the last row
  // 0x90.
  for (int32_t code = -2; code <= 0x1FF; ++code) {
    SCOPED_TRACE(code);
    auto row = rows.find(code);
    EXPECT_EQ(DensityName(code), row != rows.end() ? row->second : kUnrecognized);
  }
  std::map<std::string, std::set<int32_t>> shared;
  for (const auto& [name, at] : byName) {
    if (at.size() > 1) shared[name] = at;
  }
  // Only "PE (1600 bpi)" may appear at more than one code; any new duplicate name fails here.
  EXPECT_EQ(shared, (std::map<std::string, std::set<int32_t>>{{"PE (1600 bpi)", {0x02, 0x0B}}}));
}

TEST(DensityTableTest, NamesCodes) {
  const std::pair<int32_t, const char*> cases[] = {
      {0x00, "default"},
      {0x02, "PE (1600 bpi)"},
      {0x0B, "PE (1600 bpi)"},
      {0x0E, "Unrecognized tape density"},
      {0x05, "QIC-45/60 (GCR, 8000 bpi)"},
      {0x40, "DLT1 40 GB, or LTO 1"},
      {0x48, "Quantum SDLT220, DAT160"},
      {0x58, "LTO-5"},
      {0x5B, "Unrecognized tape density"},
      {0x5E, "LTO-8"},
      {0x8C, "EXB-8505 compressed"},
      {0x90, "EXB-8205 compressed"},
      {0x91, "Unrecognized tape density"},
      {0xFF, "Unrecognized tape density"},
  };
  for (const auto& [code, name] : cases) {
    // The code in hex in the failure message makes the mismatched row easy to find.
    EXPECT_STREQ(DensityName(code), name) << std::hex << code;
  }
}

}  // namespace
}  // namespace reelpipe
