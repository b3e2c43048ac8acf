#pragma once
#include "platform/FileTypes.h"

namespace mediasweep {

// Kinds and applications from the shared MIME database and the desktop entries, through GIO.
class GioFileTypes : public FileTypes {
 public:
  std::string Kind(const FileItem& file) override;
  std::optional<std::string> ApplicationName(const FileItem& file) override;
};

}  // namespace mediasweep
