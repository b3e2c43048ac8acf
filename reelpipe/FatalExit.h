#pragma once

namespace reelpipe {

// Ends the run with this exit status. Thrown instead of calling exit() so that the entry point
// can flush the streams and tests can observe the status in-process.
struct FatalExit {
  int status;
};

}  // namespace reelpipe
