#pragma once
// The list a reader gives, and the rules that tidy it. Comparison is byte-exact throughout.
#include <string>
#include <string_view>
#include <vector>

namespace mediasweep {

using ResultList = std::vector<std::string>;

void SortByBytes(ResultList& list);
void RemoveEntriesContaining(ResultList& list, std::string_view text);
// Of each run of equal neighbours only the first stays; after sorting, every repeat goes.
void RemoveRepeats(ResultList& list);

}  // namespace mediasweep
