/*
 * Turns each non-empty, line-feed-separated line of command output into a path with URLToPath,
 * keeping order and repeats.
 */
#include "App.h"
#include "LineSplitting.h"

namespace mediasweep {

ResultList App::FCPX_Project(const std::string& commandOutput) {
  ResultList result;
  for (const std::string& line : SplitAtLineFeedsDroppingEmpty(commandOutput)) {
    result.push_back(URLToPath(line));
  }
  return result;
}

}  // namespace mediasweep
