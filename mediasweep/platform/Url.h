#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mediasweep {

// The file-system path of a URL: its path part, percent escapes decoded; none when the text is
// not a URL that may stand as it is.
std::optional<std::string> FileSystemPathOfURL(std::string_view text);

}  // namespace mediasweep
