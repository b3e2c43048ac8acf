#pragma once
// The list a reader gives. Comparison is byte-exact throughout; DistinctEntries sorts and
// removes repeats.
#include <string>
#include <string_view>
#include <vector>

namespace mediasweep {

using ResultList = std::vector<std::string>;

void RemoveEntriesContaining(ResultList& list, std::string_view text);

}  // namespace mediasweep
