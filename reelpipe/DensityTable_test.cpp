#include "DensityTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace reelpipe {
namespace {

const std::string kUnrecognized = "Unrecognized tape density";

bool HasNoRow(int32_t code) {
  const std::pair<int32_t, int32_t> gaps[] = {
      {0x0E, 0x0E}, {0x2A, 0x2F}, {0x35, 0x3F}, {0x43, 0x43}, {0x49, 0x57}, {0x59, 0x59},
      {0x5B, 0x5B}, {0x5D, 0x5D}, {0x5F, 0x7F}, {0x8A, 0x8B}, {0x8D, 0x8F}};
  if (code < 0 || code > 0x90) return true;
  for (const auto& [low, high] : gaps) {
    if (code >= low && code <= high) return true;
  }
  return false;
}

TEST(DensityTableTest, SeventyAscendingRowsCoverExactlyTheNamedCodes) {
  ASSERT_EQ(kDensityRows, 70);
  std::set<int32_t> codes;
  std::map<std::string, std::set<int32_t>> byName;
  for (int i = 0; i < kDensityRows; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_LT(density_tbl[i - 1].code, density_tbl[i].code);
    }
    ASSERT_NE(density_tbl[i].name, nullptr);
    codes.insert(density_tbl[i].code);
    byName[density_tbl[i].name].insert(density_tbl[i].code);
  }
  for (int32_t code = -2; code <= 0x1FF; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(codes.count(code) == 0, HasNoRow(code));
    EXPECT_EQ(DensityName(code) == kUnrecognized, HasNoRow(code));
  }
  std::map<std::string, std::set<int32_t>> shared;
  for (const auto& [name, at] : byName) {
    if (at.size() > 1) shared[name] = at;
  }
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
    EXPECT_STREQ(DensityName(code), name) << std::hex << code;
  }
}

}  // namespace
}  // namespace reelpipe
