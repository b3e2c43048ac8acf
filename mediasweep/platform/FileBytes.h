#pragma once
#include <string>
#include <string_view>

namespace mediasweep {

// Every byte of a file, for readers that scan it in place. How the bytes are held is the
// platform's business: the view stays valid while this object lives. A file mapped in place
// that shrinks meanwhile reads as zeros past its new end, and closing its stream then raises
// Failure, so the reader's list is never taken for the file's.
class FileBytes {
 public:
  virtual ~FileBytes() = default;
  virtual std::string_view View() const = 0;
};

// Bytes read into memory.
class ReadFileBytes : public FileBytes {
 public:
  explicit ReadFileBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view View() const override { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace mediasweep
