/*
 * Runs a body inside the console frame and turns its ending into a process status: RunEnded gives
 * its own status, and any other failure goes to the application's handler.
 */
#include "ConsoleRun.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "platform/Failure.h"
#include "platform/TerminationSignals.h"

namespace mediasweep {

int RunConsole(App& app, const std::function<void()>& body) {
  CatchTerminationSignals();
  int status = 0;
  auto unhandled = [&](const std::exception& failure) {
    try {
      app.Event_UnhandledException(failure);
      // Reached only if the handler returns instead of quitting.
      status = 1;
    } catch (const RunEnded& ended) {
      status = ended.status;
    }
  };
  try {
    body();
  } catch (const RunEnded& ended) {
    status = ended.status;
  } catch (const std::exception& failure) {
    unhandled(failure);
  } catch (...) {
    unhandled(Failure("an unknown failure"));
  }
  if (const int signal = PendingTerminationSignal()) EndAsSignalled(signal);
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  return status;
}

}  // namespace mediasweep
