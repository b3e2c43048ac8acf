#pragma once
#include <sys/types.h>

#include <string>

namespace mediasweep {

// Starts /bin/sh -c commandLine in a process group of its own, with no blocked signals and SIGPIPE
// at its default. Its standard output goes to outputFd, its standard input and standard error
// to /dev/null, so nothing reaches the program's own streams; it inherits no other descriptor.
// Raises Failure when the shell cannot be started.
pid_t SpawnShell(const std::string& commandLine, int outputFd);

}  // namespace mediasweep
