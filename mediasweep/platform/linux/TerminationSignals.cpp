#include "platform/TerminationSignals.h"

#include <signal.h>
#include <unistd.h>

namespace mediasweep {

namespace {

volatile sig_atomic_t gTerminationSignal = 0;

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnTermination(int signal) { gTerminationSignal = signal; }

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void CatchTerminationSignals() {
  for (int signal : kTerminationSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocking call returns, and the caller looks at the flag
    sigaction(signal, &action, nullptr);
  }
}

int PendingTerminationSignal() { return gTerminationSignal; }

void EndAsSignalled(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // only if the default action did not end the process
}

int PollUnlessSignalled(pollfd* fds, nfds_t count, int timeoutMilliseconds) {
  // With the signals blocked between the test and the wait, ppoll's own mask lets a pending
  // one through at once instead of after the wait.
  const sigset_t block = TerminationSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &block, &previous);
  int result = 0;
  if (gTerminationSignal == 0) {
    timespec timeout{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000000L};
    result = ppoll(fds, count, timeoutMilliseconds < 0 ? nullptr : &timeout, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace mediasweep
