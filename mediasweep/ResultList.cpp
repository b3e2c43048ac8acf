#include "ResultList.h"

#include <algorithm>

namespace mediasweep {

void SortByBytes(ResultList& list) { std::sort(list.begin(), list.end()); }

void RemoveEntriesContaining(ResultList& list, std::string_view text) {
  std::erase_if(list,
                [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

void RemoveRepeats(ResultList& list) {
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace mediasweep
