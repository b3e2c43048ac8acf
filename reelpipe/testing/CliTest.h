#pragma once
// A fixture for tests that run the programs as a user would: arguments and standard input in,
// standard output, standard error, exit status and the emulated drive's trace, tape and data
// out.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace reelpipe::testing {

// What reelpipe prints for -h, and for a command-word run without a known word.
inline constexpr char kUsageText[] =
    "reelpipe [-V] [-v] [-f dev] [-b blocksize]\n"
    "Version 20.0\n"
    "  Allows non-tape aware programs to write tapes.\n"
    "  default tape device is ntape0, default blocksize is 10k (tar default)\n"
    "  The blocksize of the application and reelpipe MUST match.\n"
    "  example: zev -cvb 128k -f - /Applications | reelpipe -f ntape0 -b 131072\n"
    "           tar -cvf - /Applications | reelpipe -f ntape0\n"
    "  -b     - I/O buffer size full value, or k, m, or g\n"
    "           for 1024 byte multipliers.\n"
    "  -f dev - device to access - (ntape0 is default)\n"
    "  -v     - additional verbosity while working\n"
    "  -V     - version and copyright information\n";

inline std::string RandomBytes(size_t size) {
  std::mt19937 generator(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class CliTest : public ::testing::Test {
 protected:
  using Strings = std::vector<std::string>;

  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

  // Runs the program with standard input from inputPath ("" for an empty input).
  ProcessResult Run(const std::string& program, const Strings& args,
                    const std::string& inputPath = "") {
    std::string in = inputPath.empty() ? Path("empty-input").string() : inputPath;
    if (inputPath.empty()) WriteFile(in, "");
    return RunProcess(program, args, in, dir_);
  }

  // reelpipe-emu with a trace, a tape and a data file, then "--" and reelpipe's arguments.
  ProcessResult Emu(Strings emuOptions, const Strings& args, const std::string& input) {
    WriteFile(Path("input"), input);
    for (const char* file : {"trace", "tape", "data"}) {
      emuOptions.push_back(std::string("--") + file);
      emuOptions.push_back(Path(file).string());
    }
    emuOptions.push_back("--");
    emuOptions.insert(emuOptions.end(), args.begin(), args.end());
    return Run(REELPIPE_EMU_BIN, emuOptions, Path("input").string());
  }

  // reelpipe-emu in command-word mode, with empty standard input.
  ProcessResult Words(Strings emuOptions, const Strings& args) {
    emuOptions.insert(emuOptions.begin(), "--command-words");
    return Emu(emuOptions, args, "");
  }

  Strings Trace() { return Lines(ReadFile(Path("trace"))); }
  Strings Tape() { return Lines(ReadFile(Path("tape"))); }
  std::string Data() { return ReadFile(Path("data")); }

  // The command blocks of one kind, by their first byte.
  Strings Traced(const std::string& opcode) {
    Strings lines;
    for (const std::string& line : Trace())
      if (line.rfind(opcode + " ", 0) == 0) lines.push_back(line);
    return lines;
  }

  TempDir dir_;
};

}  // namespace reelpipe::testing
