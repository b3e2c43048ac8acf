#pragma once
#include <string_view>

#include "App.h"
#include "ResultList.h"
#include "platform/FileItem.h"

namespace mediasweep {

// The colon paths that `strings` finds in the file: its output piped through the shell
// `filters`, cut at line feeds, every line for which `namesNoPath` holds dropped and the rest
// rewritten by StringsLineToPath, in output order with repeats. The command runs in the
// background, waited for in 25 ms pauses without a time-out; its status is not looked at.
ResultList StringsPipelinePaths(App& app, const FileItem& file, std::string_view filters,
                                bool (*namesNoPath)(std::string_view line));

}  // namespace mediasweep
