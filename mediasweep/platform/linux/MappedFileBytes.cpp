#include "platform/linux/MappedFileBytes.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/Failure.h"
#include "platform/linux/BusErrorGuard.h"

namespace mediasweep {

namespace {

class MappedFileBytes : public FileBytes {
 public:
  MappedFileBytes(void* data, size_t size, std::shared_ptr<bool> shrank)
      : data_(data), size_(size), shrank_(std::move(shrank)), guard_(data, size) {}
  ~MappedFileBytes() override {
    if (guard_.Damaged()) *shrank_ = true;
    munmap(data_, size_);
  }
  MappedFileBytes(const MappedFileBytes&) = delete;
  MappedFileBytes& operator=(const MappedFileBytes&) = delete;

  std::string_view View() const override { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_;
  size_t size_;
  std::shared_ptr<bool> shrank_;
  BusErrorGuard guard_;
};

}  // namespace

std::unique_ptr<FileBytes> MapFileBytes(int fd, size_t size, const std::string& path,
                                        std::shared_ptr<bool> shrank) {
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  // Readers go through the text once, front to back.
  madvise(data, size, MADV_SEQUENTIAL);
  std::unique_ptr<FileBytes> bytes;
  try {
    bytes = std::make_unique<MappedFileBytes>(data, size, std::move(shrank));
  } catch (...) {
    munmap(data, size);
    throw;
  }
  // A file cut between the size was taken and the mapping was made is caught here; one cut
  // later, by the guard.
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<size_t>(st.st_size) < size)
    throw Failure("cannot read " + path + ": the file shrank while it was read");
  return bytes;
}

}  // namespace mediasweep
