#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace mediasweep::test {

// A private temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mstest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

  // Lets other users into the folder, which mkdtemp makes private; what is made below it is open.
  void OpenToOthers() const {
    using std::filesystem::perms;
    std::filesystem::permissions(
        path_, perms::group_read | perms::group_exec | perms::others_read | perms::others_exec,
        std::filesystem::perm_options::add);
  }

  // Writes bytes to a file below the folder, making its folders; gives the file's absolute path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

  std::string MakeFolder(const std::string& name) const {
    std::filesystem::path folder = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(folder);
    return folder.string();
  }

 private:
  std::string path_;
};

}  // namespace mediasweep::test
