#pragma once
// The readers of the application object by name, each with the input it takes made from a file,
// so a test program can run any of them, also those that no dispatch rule selects.
#include <array>
#include <string_view>

#include "App.h"
#include "platform/FileItem.h"

namespace mediasweep::call {

struct NamedReader {
  std::string_view name;
  ResultList (*read)(App& app, const FileItem& file);
};

extern const std::array<NamedReader, 14> Readers;

const NamedReader* FindReader(std::string_view name);

}  // namespace mediasweep::call
