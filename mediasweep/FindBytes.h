#pragma once
#include <cstddef>
#include <string_view>

namespace mediasweep {

// Where a marker first occurs at or after `from`; npos when it does not. Exact bytes.
size_t FindBytes(std::string_view text, std::string_view marker, size_t from);

}  // namespace mediasweep
