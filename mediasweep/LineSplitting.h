#pragma once
// The ways the readers cut a command's output into lines. They differ on purpose; each caller
// names the rule it follows.
#include <string>
#include <string_view>
#include <vector>

namespace mediasweep {

// Every CR LF, lone CR and lone LF ends a line; one empty last piece is dropped, further empty
// pieces stay.
std::vector<std::string> SplitAtAnyLineBreak(std::string_view text);

// Only LF ends a line, and empty lines are dropped; a CR stays part of its line.
std::vector<std::string> SplitAtLineFeedsDroppingEmpty(std::string_view text);

// Only LF ends a line, and every piece stays, an empty last one too: "" gives one empty piece.
std::vector<std::string> SplitAtLineFeedsKeepingAll(std::string_view text);

}  // namespace mediasweep
