#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "App.h"
#include "ConsoleRun.h"
#include "platform/SystemFileTypes.h"

int main(int argc, char** argv) {
  using namespace mediasweep;
  // Collectors grow by doubling; with a fixed threshold every outgrown large block goes back to
  // the system instead of staying resident in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  const std::vector<std::string> arguments(argv, argv + argc);
  auto types = MakeSystemFileTypes();
  App app(std::cout, *types);
  app.RecordVersionData(kVersionData);
  return RunConsole(app, [&] { app.Event_Run(arguments); });
}
