#include "App.h"

namespace mediasweep {

// Only LF ends a line; a CR stays part of the URL text.
ResultList App::FCPX_Project(const std::string& commandOutput) {
  ResultList result;
  size_t start = 0;
  while (start <= commandOutput.size()) {
    size_t end = commandOutput.find('\n', start);
    if (end == std::string::npos) end = commandOutput.size();
    if (end > start) result.push_back(URLToPath(commandOutput.substr(start, end - start)));
    start = end + 1;
  }
  return result;
}

}  // namespace mediasweep
