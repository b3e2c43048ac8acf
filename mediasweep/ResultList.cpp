/*
 * Erases in place each entry that holds the text byte-exactly, keeping the order of the rest.
 */
#include "ResultList.h"

#include <algorithm>

namespace mediasweep {

void RemoveEntriesContaining(ResultList& list, std::string_view text) {
  std::erase_if(list,
                [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

}  // namespace mediasweep
