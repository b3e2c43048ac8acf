/*
 * Tests the file-backed record store in two ways. A named file survives its store, reopens with
 * its bytes and grows from their end. A nameless file copies out, after a truncate, to another
 * file.
 */
#include "emu/RecordStore.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // The values wrap modulo 256, so each offset holds a byte that can be checked; byte 9, for
    // example, is 1 + 9 * 7 = 64.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(1 + i * 7);
    ASSERT_TRUE(store.Append(data.data(), 3000));
    ASSERT_TRUE(store.Append(data.data() + 3000, 2000));
    std::vector<uint8_t> back(100);
    // Bytes 2950 to 3049 straddle the two appends, so this checks that the second append lands
    // right after the first.
    ASSERT_TRUE(store.Read(2950, back.data(), 100));
    EXPECT_EQ(back, std::vector<uint8_t>(data.begin() + 2950, data.begin() + 3050));
    ASSERT_TRUE(store.Truncate(1000));
    // After truncating to 1000 bytes, a read of 100 bytes from 950 runs past the end and must fail
    // rather than return short.
    EXPECT_FALSE(store.Read(950, back.data(), 100));
    ASSERT_TRUE(store.Append(data.data(), 10));
  }
  // The store is destroyed at the end of the block; the file keeps the 1000 bytes left by the
  // truncate plus the 10 appended after it.
  EXPECT_EQ(std::filesystem::file_size(path), 1010u);

  // Opened again, the file keeps its bytes and grows from their end.
  FileRecordStore again(path, FileRecordStore::Mode::Open);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.Size(), 1010u);
  ASSERT_TRUE(again.Append(reinterpret_cast<const uint8_t*>("xyz"), 3));
  uint8_t tail[4] = {};
  ASSERT_TRUE(again.Read(1009, tail, 4));
  // Offset 1009 is the last of the ten bytes re-appended before closing, data[9] = 64, and "xyz"
  // follows it directly.
  EXPECT_EQ(tail[0], 1 + 9 * 7);
  EXPECT_EQ(std::string(tail + 1, tail + 4), "xyz");
  EXPECT_FALSE(FileRecordStore(dir.Path("missing"), FileRecordStore::Mode::Open).ok());
}

TEST(RecordStores, NamelessStoreCopiesOutWhatItHolds) {
  FileRecordStore store;
  ASSERT_TRUE(store.ok());
  // 3 << 19 is 1572864 bytes.
  std::string bytes(3 << 19, '\0');  // more than one piece of the copy
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  ASSERT_TRUE(store.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(store.Truncate(bytes.size() - 5));  // a later end of data drops the rest
  testing::TempDir dir;
  FILE* out = std::fopen(dir.Path("copy").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(CopyStore(store, out));
  std::fclose(out);
  EXPECT_EQ(testing::ReadFile(dir.Path("copy")), bytes.substr(0, bytes.size() - 5));
}

}  // namespace
}  // namespace reelpipe::emu
