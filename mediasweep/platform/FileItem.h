#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextStream.h"

namespace mediasweep {

// A place in the file system, named by an absolute POSIX path. It need not exist.
class FileItem {
 public:
  // A backslash takes the next character literally; a relative path is made absolute against the
  // working folder; the empty text resolves to no item.
  static std::optional<FileItem> FromShellPath(std::string_view text);
  static std::optional<FileItem> FromPosixPath(std::string_view text);
  // A "file://" URL; no item when the text is not such a URL.
  static std::optional<FileItem> FromURL(std::string_view text);

  bool IsReadable() const;  // exists and can be opened for reading
  const std::string& PosixPath() const { return path_; }
  std::string ShellPath() const;           // the path as one literal shell word
  std::optional<FileItem> Parent() const;  // none for "/"
  bool IsLink() const;                     // a symbolic link (the aliases of this platform)
  // Entries of a folder, "." and ".." left out, as they were at the first question to this item.
  int Count() const;
  // Entries numbered from 1 in byte order of their names.
  std::optional<FileItem> TrueItem(int index) const;     // as it lies in the folder
  std::optional<FileItem> Item(int index) const;         // links resolved to their target
  std::unique_ptr<TextStream> OpenAsTextStream() const;  // raises Failure when it cannot be opened

 private:
  explicit FileItem(std::string path) : path_(std::move(path)) {}
  const std::vector<std::string>& Entries() const;

  std::string path_;
  mutable std::shared_ptr<const std::vector<std::string>> entries_;
};

}  // namespace mediasweep
