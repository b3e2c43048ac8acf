#include "platform/linux/FileTextStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Failure.h"
#include "platform/linux/MappedFileBytes.h"
#include "platform/linux/UniqueFd.h"

namespace mediasweep {

namespace {

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// A project may be hundreds of megabytes; filling it page by page costs more than reading it.
void PreferLargePages(const char* data, size_t size) {
  constexpr uintptr_t kLarge = uintptr_t{1} << 21;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

class FileTextStream : public TextStream {
 public:
  FileTextStream(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  void Rewind() override {
    RequireOpen();
    if (lseek(fd_.Get(), 0, SEEK_SET) < 0) throw Failure(Reason("cannot rewind", path_, errno));
  }

  std::string ReadAll() override {
    RequireOpen();
    std::string bytes;
    struct stat st {};
    if (fstat(fd_.Get(), &st) == 0 && st.st_size > 0) {
      bytes.reserve(static_cast<size_t>(st.st_size));
      PreferLargePages(bytes.data(), static_cast<size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
      ssize_t n = read(fd_.Get(), buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        return bytes;
      } else if (errno != EINTR) {
        throw Failure(Reason("cannot read", path_, errno));
      }
    }
  }

  std::unique_ptr<FileBytes> ReadWhole() override {
    RequireOpen();
    struct stat st {};
    if (fstat(fd_.Get(), &st) != 0) throw Failure(Reason("cannot read", path_, errno));
    // An empty file has nothing to map, and some files report no size; those are read.
    if (st.st_size > 0) {
      if (auto mapped = MapFileBytes(fd_.Get(), static_cast<size_t>(st.st_size), path_, shrank_))
        return mapped;
    }
    return TextStream::ReadWhole();
  }

  // A mapped file that shrank while it was scanned was read in part only.
  void Close() override {
    fd_.Reset();
    if (*shrank_) throw Failure("cannot read " + path_ + ": the file shrank while it was read");
  }

 private:
  void RequireOpen() const {
    if (!fd_.Valid()) throw Failure("the stream on " + path_ + " is closed");
  }

  UniqueFd fd_;
  std::string path_;
  std::shared_ptr<bool> shrank_ = std::make_shared<bool>(false);
};

}  // namespace

std::unique_ptr<TextStream> OpenFileTextStream(const std::string& path) {
  // Non-blocking, so that a pipe without a writer cannot hang the open.
  UniqueFd fd;
  do {
    fd = UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  } while (!fd.Valid() && errno == EINTR);
  if (!fd.Valid()) throw Failure(Reason("cannot open", path, errno));
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) throw Failure(Reason("cannot open", path, errno));
  if (S_ISDIR(st.st_mode)) throw Failure(Reason("cannot open", path, EISDIR));
  // A pipe or a device may never end; a project is a plain file.
  if (!S_ISREG(st.st_mode)) throw Failure("cannot open " + path + ": not a regular file");
  fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<FileTextStream>(std::move(fd), path);
}

}  // namespace mediasweep
