// reelpipe-emu [emulator options] -- [reelpipe arguments]
//
// Runs reelpipe against emulated drives, with the real standard streams and exit status.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Main.h"
#include "emu/EmulatedDrive.h"
#include "emu/EmulatedDriveLayer.h"

namespace {

using namespace reelpipe::emu;

// Set apart from every status reelpipe itself can end with that a test looks for.
constexpr int kUsageStatus = 125;

const char kUsage[] =
    "usage: reelpipe-emu [options] -- [reelpipe arguments]\n"
    "  --drives N  --vendor V  --product P  --revision R\n"
    "  --block-length L  --density CODE  --write-protect\n"
    "  --capacity BYTES  --early-warning BYTES  --busy\n"
    "  --check KIND:N:KEY:ASC:ASCQ  --fail KIND:N:STEP\n"
    "  --trace FILE  --tape FILE  --data FILE\n";

struct Options {
  int drives = 1;
  DriveConfig config;
  bool busy = false;
  std::string trace, tape, data;
  int firstProgramArg = 0;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "reelpipe-emu: %s\n%s", message.c_str(), kUsage);
  return kUsageStatus;
}

// 0 when the options are sound, else the status to end with.
int ParseOptions(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--write-protect") {
      options.config.writeProtect = true;
      continue;
    }
    if (arg == "--busy") {
      options.busy = true;
      continue;
    }
    if (i + 1 >= argc) return Fail(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    uint64_t number = 0;
    auto numeric = [&](uint64_t limit) {
      return ParseNumber(value, number) && number <= limit;
    };
    if (arg == "--drives") {
      if (!numeric(100)) return Fail("bad --drives value");
      options.drives = static_cast<int>(number);
    } else if (arg == "--vendor") {
      options.config.identity.vendor = value;
    } else if (arg == "--product") {
      options.config.identity.product = value;
    } else if (arg == "--revision") {
      options.config.identity.revision = value;
    } else if (arg == "--block-length") {
      if (!numeric(0xffffff)) return Fail("bad --block-length value");
      options.config.blockLength = static_cast<uint32_t>(number);
    } else if (arg == "--density") {
      if (!numeric(0xff)) return Fail("bad --density value");
      options.config.density = static_cast<uint8_t>(number);
    } else if (arg == "--capacity") {
      if (!numeric(UINT64_MAX)) return Fail("bad --capacity value");
      options.config.capacity = number;
    } else if (arg == "--early-warning") {
      if (!numeric(UINT64_MAX)) return Fail("bad --early-warning value");
      options.config.earlyWarning = number;
    } else if (arg == "--check") {
      auto check = ParseCheckFault(value);
      if (!check) return Fail("bad --check value: " + std::string(value));
      options.config.checks.push_back(*check);
    } else if (arg == "--fail") {
      auto fail = ParseFailFault(value);
      if (!fail) return Fail("bad --fail value: " + std::string(value));
      options.config.fails.push_back(*fail);
    } else if (arg == "--trace") {
      options.trace = value;
    } else if (arg == "--tape") {
      options.tape = value;
    } else if (arg == "--data") {
      options.data = value;
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  options.firstProgramArg = i;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(argc, argv, options); status != 0) return status;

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

  const int status = reelpipe::Main(static_cast<int>(args.size()) - 1, args.data(), layer);

  std::fflush(stdout);
  std::fflush(stderr);
  if (tape.is_open() && layer.selected() >= 0) layer.drive(layer.selected()).WriteListing(tape);
  return status;
}
