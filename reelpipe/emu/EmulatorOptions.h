#pragma once
#include <string>

#include "emu/EmulatedDrive.h"

namespace reelpipe::emu {

// Set apart from every status reelpipe itself can end with that a test looks for.
constexpr int kUsageStatus = 125;

extern const char kEmulatorUsage[];

// What reelpipe-emu is asked for before "--".
struct EmulatorOptions {
  int drives = 1;
  DriveConfig config;
  bool busy = false;
  bool help = false;
  bool commandWords = false;  // reelpipe's command-word mode instead of writer mode
  std::string trace, tape, data, image;
  int firstProgramArg = 0;  // where reelpipe's own arguments begin
};

// Reads the options up to "--"; on a fault returns its message, else "". argv is not changed.
std::string ParseEmulatorOptions(int argc, char** argv, EmulatorOptions& options);

}  // namespace reelpipe::emu
