#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace reelpipe::emu {

// Where the bytes of the records go. Without a store the drive keeps only their lengths, so
// a stream of any size costs no memory, and reads give zero bytes.
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  virtual bool Append(const uint8_t* data, size_t length) = 0;
  // Drops everything from this byte offset on.
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool Read(uint64_t offset, uint8_t* data, size_t length) = 0;
};

class MemoryRecordStore : public RecordStore {
 public:
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes go straight to a file as they are written.
class FileRecordStore : public RecordStore {
 public:
  explicit FileRecordStore(std::string path);  // creates or empties the file
  bool ok() const { return static_cast<bool>(file_); }
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;

 private:
  std::string path_;
  std::fstream file_;
  uint64_t size_ = 0;
};

}  // namespace reelpipe::emu
