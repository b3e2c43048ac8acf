#include "emu/RecordStore.h"

#include <cstring>
#include <filesystem>

namespace reelpipe::emu {

bool MemoryRecordStore::Append(const uint8_t* data, size_t length) {
  bytes_.insert(bytes_.end(), data, data + length);
  return true;
}

bool MemoryRecordStore::Truncate(uint64_t size) {
  if (size < bytes_.size()) bytes_.resize(size);
  return true;
}

bool MemoryRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  std::memcpy(data, bytes_.data() + offset, length);
  return true;
}

FileRecordStore::FileRecordStore(std::string path) : path_(std::move(path)) {
  file_.open(path_, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
}

bool FileRecordStore::Append(const uint8_t* data, size_t length) {
  if (!file_) return false;
  file_.seekp(static_cast<std::streamoff>(size_));
  file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  if (!file_) return false;
  size_ += length;
  return true;
}

bool FileRecordStore::Truncate(uint64_t size) {
  if (!file_ || size >= size_) return static_cast<bool>(file_);
  file_.flush();
  std::error_code error;
  std::filesystem::resize_file(path_, size, error);
  if (error) return false;
  size_ = size;
  return true;
}

bool FileRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  if (!file_ || offset > size_ || length > size_ - offset) return false;
  file_.flush();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
  return static_cast<bool>(file_);
}

}  // namespace reelpipe::emu
