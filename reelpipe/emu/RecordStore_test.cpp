#include "emu/RecordStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace reelpipe::emu {
namespace {

TEST(RecordStores, FileStoreKeepsAppendsTruncatesAndReadsBack) {
  testing::TempDir dir;
  const std::string path = dir.Path("data");
  {
    FileRecordStore store(path);
    ASSERT_TRUE(store.ok());
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(1 + i * 7);
    ASSERT_TRUE(store.Append(data.data(), 3000));
    ASSERT_TRUE(store.Append(data.data() + 3000, 2000));
    std::vector<uint8_t> back(100);
    ASSERT_TRUE(store.Read(2950, back.data(), 100));
    EXPECT_EQ(back, std::vector<uint8_t>(data.begin() + 2950, data.begin() + 3050));
    ASSERT_TRUE(store.Truncate(1000));
    EXPECT_FALSE(store.Read(950, back.data(), 100));
    ASSERT_TRUE(store.Append(data.data(), 10));
  }
  EXPECT_EQ(std::filesystem::file_size(path), 1010u);
}

}  // namespace
}  // namespace reelpipe::emu
