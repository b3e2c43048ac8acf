/*
 * Two record stores, one in a byte vector and one in a stdio file. Each keeps a logical size:
 * Append writes at that end, Truncate only shrinks it, and Read refuses any range past it.
 * CopyStore streams any store to an open FILE in 1 MiB pieces.
 */
#include "emu/RecordStore.h"

#include <cstring>
#include <filesystem>

namespace reelpipe::emu {

bool MemoryRecordStore::Append(const uint8_t* data, size_t length) {
  bytes_.insert(bytes_.end(), data, data + length);
  return true;
}

bool MemoryRecordStore::Truncate(uint64_t size) {
  // A larger size is accepted but never grows the store.
  if (size < bytes_.size()) bytes_.resize(size);
  return true;
}

bool MemoryRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  // Comparing length with the room left after offset cannot overflow, as offset + length could.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  std::memcpy(data, bytes_.data() + offset, length);
  return true;
}

FileRecordStore::FileRecordStore(std::string path, Mode mode) : path_(std::move(path)) {
  // Create makes or empties the file; Open needs an existing one. A failed open or size query
  // leaves file_ null, which every method then refuses.
  file_ = std::fopen(path_.c_str(), mode == Mode::Create ? "w+b" : "r+b");
  if (file_ != nullptr && mode == Mode::Open) {
    std::error_code error;
    size_ = std::filesystem::file_size(path_, error);
    if (error) {
      std::fclose(file_);
      file_ = nullptr;
    }
  }
}

// A nameless temporary file: path_ stays empty and the size starts at 0.
FileRecordStore::FileRecordStore() : file_(std::tmpfile()) {}

FileRecordStore::~FileRecordStore() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileRecordStore::Append(const uint8_t* data, size_t length) {
  if (file_ == nullptr) return false;
  // The seek is needed on every append because Read moves the file position, and after a nameless
  // truncate it makes new bytes overwrite the stale ones past size_.
  if (std::fseek(file_, static_cast<long>(size_), SEEK_SET) != 0 ||
      std::fwrite(data, 1, length, file_) != length)
    return false;
  size_ += length;
  return true;
}

bool FileRecordStore::Truncate(uint64_t size) {
  if (file_ == nullptr) return false;
  if (size >= size_) return true;
  size_ = size;
  // A nameless file is only ever read up to size_; a named one is what the user looks at.
  if (path_.empty()) return true;
  // Buffered bytes reach the file before it is cut, so they cannot land past the new end later.
  if (std::fflush(file_) != 0) return false;
  std::error_code error;
  std::filesystem::resize_file(path_, size, error);
  return !error;
}

bool FileRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  if (file_ == nullptr || offset > size_ || length > size_ - offset) return false;
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(data, 1, length, file_) == length;
}

bool CopyStore(RecordStore& store, FILE* out) {
  std::vector<uint8_t> piece(1 << 20);
  for (uint64_t at = 0; at < store.Size();) {
    // Each piece is 1 MiB or whatever remains, whichever is smaller.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), store.Size() - at));
    if (!store.Read(at, piece.data(), n) || std::fwrite(piece.data(), 1, n, out) != n) return false;
    at += n;
  }
  return true;
}

}  // namespace reelpipe::emu
