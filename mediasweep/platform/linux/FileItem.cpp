#include "platform/FileItem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Shell.h"
#include "platform/Url.h"
#include "platform/linux/FileTextStream.h"
#include "platform/linux/UniqueFd.h"

namespace mediasweep {

namespace {

// Absolute path with repeated slashes and "." components dropped. ".." is kept: folding it away
// would be wrong where the folder before it is a symbolic link.
// None for a relative path when the working folder cannot be named (it was removed, say).
std::optional<std::string> Normalize(std::string_view text) {
  std::string absolute;
  if (!text.starts_with('/')) {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return std::nullopt;
      buffer.resize(buffer.size() * 2);
    }
    absolute = buffer.data();
    absolute += '/';
  }
  absolute += text;

  std::string result;
  size_t i = 0;
  while (i < absolute.size()) {
    size_t end = absolute.find('/', i);
    if (end == std::string::npos) end = absolute.size();
    std::string_view part(absolute.data() + i, end - i);
    if (!part.empty() && part != ".") {
      result += '/';
      result += part;
    }
    i = end + 1;
  }
  return result.empty() ? "/" : result;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> SortedEntries(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entry(path, error);
  // A folder that cannot be read, or that fails part way, lists what was read of it.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  std::sort(names.begin(), names.end());  // std::string orders by unsigned byte
  return names;
}

}  // namespace

// A folder's entries are read once, at the first question. A time-stamp test cannot tell a
// fresh listing from a stale one where the folder's time lies in the future (archives, rsync
// -t, skewed network clocks), and re-reading on every question made walking by index quadratic.
const std::vector<std::string>& FileItem::Entries() const {
  if (!entries_) entries_ = std::make_shared<const std::vector<std::string>>(SortedEntries(path_));
  return *entries_;
}

std::optional<FileItem> FileItem::FromShellPath(std::string_view text) {
  std::string literal;
  literal.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    literal += text[i];
  }
  return FromPosixPath(literal);
}

std::optional<FileItem> FileItem::FromPosixPath(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::optional<std::string> path = Normalize(text);
  if (!path) return std::nullopt;
  return FileItem(std::move(*path));
}

std::optional<FileItem> FileItem::FromURL(std::string_view text) {
  static constexpr std::string_view kScheme = "file:";
  if (text.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return std::nullopt;
  }
  std::optional<std::string> path = FileSystemPathOfURL(text);
  if (!path || !path->starts_with('/')) return std::nullopt;
  return FromPosixPath(*path);
}

bool FileItem::IsReadable() const {
  // Non-blocking so that a FIFO without a writer does not hang the question.
  return UniqueFd(open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)).Valid();
}

std::string FileItem::ShellPath() const { return Shell::Quote(path_); }

std::optional<FileItem> FileItem::Parent() const {
  if (path_ == "/") return std::nullopt;
  return FileItem(FolderOf(path_));
}

bool FileItem::IsLink() const {
  struct stat st {};
  return lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int FileItem::Count() const { return static_cast<int>(Entries().size()); }

std::optional<FileItem> FileItem::TrueItem(int index) const {
  const std::vector<std::string>& names = Entries();
  if (index < 1 || static_cast<size_t>(index) > names.size()) return std::nullopt;
  return FileItem(Join(path_, names[index - 1]));
}

// A link whose target exists gives the target's canonical path. A link whose target is missing
// (media that is offline) gives the path it holds, made absolute against the link's folder and
// followed through further links; a loop of links ends at the link where it was given up.
std::optional<FileItem> FileItem::Item(int index) const {
  std::optional<FileItem> entry = TrueItem(index);
  if (!entry || !entry->IsLink()) return entry;

  if (char* real = realpath(entry->path_.c_str(), nullptr)) {
    std::string target = real;
    std::free(real);
    return FileItem(target);
  }

  std::string path = entry->path_;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size()) break;
    std::string target(buffer.data(), static_cast<size_t>(n));
    path = *Normalize(target.starts_with('/') ? target : Join(FolderOf(path), target));
  }
  return FileItem(path);
}

std::unique_ptr<TextStream> FileItem::OpenAsTextStream() const { return OpenFileTextStream(path_); }

}  // namespace mediasweep
