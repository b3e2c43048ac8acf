// reelpipe-emu [emulator options] -- [reelpipe arguments]
//
// Runs reelpipe against emulated drives, with the real standard streams and exit status.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Main.h"
#include "emu/EmulatedDriveLayer.h"
#include "emu/EmulatorOptions.h"

namespace {

using namespace reelpipe::emu;

int Fail(const std::string& message) {
  std::fprintf(stderr, "reelpipe-emu: %s\n%s", message.c_str(), kEmulatorUsage);
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  EmulatorOptions options;
  if (std::string fault = ParseEmulatorOptions(argc, argv, options); !fault.empty())
    return Fail(fault);
  if (options.help) {
    std::fputs(kEmulatorUsage, stdout);
    return 0;
  }

  EmulatedDriveLayer layer(options.drives, options.config);
  layer.SetBusy(options.busy);

  // Opened before the run so that each exists afterwards even when no drive was selected.
  std::ofstream trace;
  if (!options.trace.empty()) {
    trace.open(options.trace, std::ios::out | std::ios::trunc);
    if (!trace) return Fail("cannot write " + options.trace);
  }
  std::unique_ptr<FileRecordStore> data;
  if (!options.data.empty()) {
    data = std::make_unique<FileRecordStore>(options.data);
    if (!data->ok()) return Fail("cannot write " + options.data);
  }
  std::ofstream tape;
  if (!options.tape.empty()) {
    tape.open(options.tape, std::ios::out | std::ios::trunc);
    if (!tape) return Fail("cannot write " + options.tape);
  }
  layer.AttachOnOpen(options.trace.empty() ? nullptr : &trace, std::move(data));

  char programName[] = "reelpipe";
  std::vector<char*> args{programName};
  for (int i = options.firstProgramArg; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  const reelpipe::Mode mode =
      options.commandWords ? reelpipe::Mode::CommandWords : reelpipe::Mode::Writer;
  const int status =
      reelpipe::Main(static_cast<int>(args.size()) - 1, args.data(), layer, stdout, stderr, mode);

  std::fflush(stdout);
  std::fflush(stderr);
  if (tape.is_open() && layer.selected() >= 0) layer.drive(layer.selected()).WriteListing(tape);
  return status;
}
