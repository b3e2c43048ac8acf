/*
 * Supplies the Linux standard streams as the system's standard streams.
 */
#include "platform/SystemStandardStreams.h"

#include "platform/linux/LinuxStandardStreams.h"

namespace reelpipe {

// Each call builds a new object, owned by the caller.
std::unique_ptr<StandardStreams> MakeSystemStandardStreams() {
  return std::make_unique<LinuxStandardStreams>();
}

}  // namespace reelpipe
