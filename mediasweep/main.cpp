#include <malloc.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "App.h"
#include "platform/Failure.h"
#include "platform/SystemFileTypes.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
  using namespace mediasweep;
  // Collectors grow by doubling; with a fixed threshold every outgrown large block goes back to
  // the system instead of staying resident in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  CatchTerminationSignals();
  std::vector<std::string> arguments(argv, argv + argc);
  int status = 1;
  auto types = MakeSystemFileTypes();
  App app(std::cout, *types, 2);

  auto unhandled = [&](const std::exception& failure) {
    try {
      app.Event_UnhandledException(failure);
      status = 1;
    } catch (const RunEnded& ended) {
      status = ended.status;
    }
  };

  try {
    app.Event_Run(arguments);
    status = 0;
  } catch (const RunEnded& ended) {
    status = ended.status;
  } catch (const std::exception& failure) {
    unhandled(failure);
  } catch (...) {
    unhandled(Failure("an unknown failure"));
  }
  // A signal that came while no command ran ends the run now.
  if (const int signal = PendingTerminationSignal()) EndAsSignalled(signal);
  // A full disk or a closed pipe leaves a truncated list, which must not pass for success.
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  return status;
}
