// reelpipe-emu [emulator options] -- [reelpipe arguments]
//
// Runs reelpipe against emulated drives, with the real standard streams and exit status.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Main.h"
#include "emu/CartridgeImage.h"
#include "emu/ChangerImage.h"
#include "emu/EmulatedDriveLayer.h"
#include "emu/EmulatorOptions.h"
#include "platform/SystemStandardStreams.h"

namespace {

namespace fs = std::filesystem;
using namespace reelpipe::emu;

int Fail(const std::string& message) {
  std::fprintf(stderr, "reelpipe-emu: %s\n%s", message.c_str(), kEmulatorUsage);
  return kUsageStatus;
}

// A standard stream that was closed at start stays unusable for the run, but its number is
// taken, so that no file of the emulator becomes the program's input or output.
void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // Opened the other way round, so reading input or writing output fails as on a closed one.
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held != fd && held >= 0) close(held);
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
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
  std::ofstream tape;
  if (!options.tape.empty()) {
    tape.open(options.tape, std::ios::out | std::ios::trunc);
    if (!tape) return Fail("cannot write " + options.tape);
  }

  // With an image the cartridge's bytes live in its side files and --data is a copy made at
  // the end; without one --data itself holds the first partition's bytes as they are written.
  fs::path image;
  std::unique_ptr<CartridgeImage> restored;
  std::optional<ChangerConfig> restoredChanger;
  StoreFactory stores;
  if (!options.image.empty()) {
    image = fs::absolute(options.image);
    stores = ImageStores(image);
    if (fs::exists(image)) {
      ImageFile file;
      restored = std::make_unique<CartridgeImage>();
      std::string fault = ReadImageFile(image, file);
      if (fault.empty()) fault = ReadCartridge(file, image.parent_path(), *restored);
      if (fault.empty()) fault = ReadChanger(file, restoredChanger);
      if (!fault.empty()) return Fail("bad image " + image.string() + ": " + fault);
    }
  } else if (!options.data.empty()) {
    auto first = std::make_shared<std::unique_ptr<FileRecordStore>>(
        std::make_unique<FileRecordStore>(options.data));
    if (!(*first)->ok()) return Fail("cannot write " + options.data);
    stores = [first](size_t partition) -> std::unique_ptr<RecordStore> {
      if (partition == 0 && *first) return std::move(*first);
      return std::make_unique<FileRecordStore>();
    };
  }
  if (!options.image.empty() && !options.data.empty()) {
    std::ofstream data(options.data, std::ios::out | std::ios::trunc);
    if (!data) return Fail("cannot write " + options.data);
  }

  layer.AttachOnOpen([&](EmulatedDrive& drive) {
    if (trace.is_open()) drive.SetTrace(&trace);
    if (restored) drive.Restore(std::move(restored->partitions), restored->state);
    if (restoredChanger) drive.SetChanger(*restoredChanger);
    drive.SetStoreFactory(stores);
  });

  char programName[] = "reelpipe";
  std::vector<char*> args{programName};
  for (int i = options.firstProgramArg; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  const reelpipe::Mode mode =
      options.commandWords ? reelpipe::Mode::CommandWords : reelpipe::Mode::Writer;
  std::unique_ptr<reelpipe::StandardStreams> streams = reelpipe::MakeSystemStandardStreams();
  int status = reelpipe::Main(static_cast<int>(args.size()) - 1, args.data(), layer, *streams,
                              stdout, stderr, mode);

  std::fflush(stdout);
  std::fflush(stderr);
  if (layer.selected() < 0) return status;
  EmulatedDrive& drive = layer.drive(layer.selected());
  if (tape.is_open()) drive.WriteListing(tape);

  // The partitions after the first are not in --data yet, or with an image none is.
  if (!options.data.empty()) {
    FILE* data = std::fopen(options.data.c_str(), "ab");
    bool ok = data != nullptr;
    for (size_t p = options.image.empty() ? 1 : 0; ok && p < drive.partitions().size(); ++p)
      if (RecordStore* store = drive.partitions()[p].store.get()) ok = CopyStore(*store, data);
    if (data != nullptr && std::fclose(data) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "reelpipe-emu: cannot write %s\n", options.data.c_str());
      status = kUsageStatus;
    }
  }
  if (!image.empty()) {
    ImageFile file;
    AddCartridge(file, image.parent_path(), drive);
    if (const Changer* changer = drive.changer()) AddChanger(file, *changer);
    if (std::string fault = WriteImageFile(image, file); !fault.empty()) {
      std::fprintf(stderr, "reelpipe-emu: %s\n", fault.c_str());
      status = kUsageStatus;
    }
    // A partition that a format dropped leaves no side file behind.
    for (size_t p = drive.partitions().size(); p < 2; ++p) {
      fs::path stale = image;
      stale += ".p" + std::to_string(p);
      std::error_code ignored;
      fs::remove(stale, ignored);
    }
  }
  return status;
}
