#pragma once
#include <functional>

#include "App.h"

namespace mediasweep {

// The frame the application object runs in, for mediasweep and its test-only caller alike.
// `body` ends the run with a status (RunEnded), returns (status 0) or raises a failure, which
// goes to Event_UnhandledException. Termination signals are caught for the whole run; one that
// came while no command ran ends the process afterwards. A failed write to standard output
// leaves a truncated list, so it gives status 1.
int RunConsole(App& app, const std::function<void()>& body);

}  // namespace mediasweep
