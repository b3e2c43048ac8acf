#pragma once
#include <poll.h>

namespace mediasweep {

// Ctrl-C, SIGTERM and SIGHUP end the run as the signal asks, but only once the running
// commands have been ended: they sit in process groups of their own, which the terminal and
// `timeout` do not reach. The handler only records the signal; the waits act on it.

// Called once, before the run. A signal that was ignored when the program started stays
// ignored (nohup).
void CatchTerminationSignals();

// The signal that asked the run to end, or 0.
int PendingTerminationSignal();

// Ends the process with the signal's default action.
[[noreturn]] void EndAsSignalled(int signal);

// poll(), except that it returns 0 at once when a termination signal is pending, even one that
// arrives just before the wait would begin. A negative timeout waits without limit.
int PollUnlessSignalled(pollfd* fds, nfds_t count, int timeoutMilliseconds);

}  // namespace mediasweep
