#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
  virtual uint64_t Size() const = 0;
};

class MemoryRecordStore : public RecordStore {
 public:
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;
  uint64_t Size() const override { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes go straight to a file as they are written, so memory stays bounded.
class FileRecordStore : public RecordStore {
 public:
  enum class Mode { Create, Open };
  // Create makes or empties the file; Open keeps what it holds.
  explicit FileRecordStore(std::string path, Mode mode = Mode::Create);
  // A nameless file that goes away with the store.
  FileRecordStore();
  ~FileRecordStore() override;
  FileRecordStore(const FileRecordStore&) = delete;
  FileRecordStore& operator=(const FileRecordStore&) = delete;

  bool ok() const { return file_ != nullptr; }
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;
  uint64_t Size() const override { return size_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;  // empty for a nameless file
  FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

// Appends the store's bytes to out in pieces; false when a read or write fails.
bool CopyStore(RecordStore& store, FILE* out);

}  // namespace reelpipe::emu
