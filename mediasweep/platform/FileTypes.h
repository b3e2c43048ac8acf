#pragma once
#include <optional>
#include <string>

#include "platform/FileItem.h"

namespace mediasweep {

// The kind of a file as the desktop names it, and the application that would open it.
class FileTypes {
 public:
  virtual ~FileTypes() = default;
  virtual std::string Kind(const FileItem& file) = 0;
  // The display name of the default application; none when no application is registered.
  virtual std::optional<std::string> ApplicationName(const FileItem& file) = 0;
};

}  // namespace mediasweep
