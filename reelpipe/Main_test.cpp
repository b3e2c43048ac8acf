/*
 * Runs Main in-process against a scriptable fake drive layer. The tests check the exit status,
 * both streams' text and which drive index was opened. Each test sets failure codes on FakeLayer
 * and calls RunMain, which prepends a program name and captures both streams. It then compares
 * what came back.
 */
#include "Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

using testing::CapturedStreams;

// A drive layer whose every step can be made to fail; its devices create no task, so a run
// that gets that far reads no input.
class FakeLayer : public DriveLayer {
 public:
  int masterPort = 0;
  int match = 0;
  int open = 0;
  int exclusive = 0;
  std::vector<DriveIdentity> drives;
  // -2 shows that OpenDeviceInterface was never called, as distinct from the -1 of no selection.
  int openedIndex = -2;
  // Main releases the port only when OpenDriveSession did not end the run, so this shows how far a
  // run got.
  int portReleases = 0;

  int ObtainMasterPort() override { return masterPort; }
  void ReleaseMasterPort() override { ++portReleases; }
  int MatchTapeDrives(std::vector<DriveIdentity>& found) override {
    found = drives;
    return match;
  }
  int OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) override {
    openedIndex = index;
    // Any out-of-range index, -1 included, fails with 0x2c0, which Main masks to the 0xc0 status
    // the tests expect.
    if (index < 0 || index >= static_cast<int>(drives.size())) return 0x2c0;
    if (open != 0) return open;
    device = std::make_unique<Device>(exclusive);
    return 0;
  }
  Clock& GetClock() override { return clock; }
  emu::VirtualClock clock;

 private:
  struct Device : DeviceInterface {
    explicit Device(int refusal) : exclusive(refusal) {}
    int ObtainExclusiveAccess() override { return exclusive; }
    std::unique_ptr<Task> CreateSCSITask() override { return nullptr; }
    int exclusive;
  };
};

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult RunMain(FakeLayer& layer, std::vector<std::string> words) {
  CapturedStreams streams;
  // argv[0] is the program name Main prints in its master-port message.
  words.insert(words.begin(), "./bin/reelpipe");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  LinuxStandardStreams standard = streams.Standard();
  int status = Main(static_cast<int>(argv.size()), argv.data(), layer, standard, streams.out(),
                    streams.err());
  return RunResult{status, streams.Out(), streams.Err()};
}

TEST(Main, MasterPortFailureComesBeforeAnyArgument) {
  FakeLayer layer;
  layer.masterPort = 0x1234abcd;
  for (const char* word : {"-h", "-V", "-f"}) {
    RunResult run = RunMain(layer, {word});
    // Main returns -1 for this failure, and -1 & 0xff is 255.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "./bin/reelpipe: Couldn't create a master IOKit Port(1234abcd)\n");
  }
}

TEST(Main, FailedMatchingEndsNormallyWithItsLowByte) {
  FakeLayer layer;
  layer.match = 0x10000105;
  RunResult run = RunMain(layer, {"-v"});
  // 0x10000105 & 0xff is 5. The session is not ended, so the run still releases the port.
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "\aNo matching devices located\n\n");
  EXPECT_EQ(run.out, "\n");  // the normal end's line feed of -v
  EXPECT_EQ(layer.portReleases, 1);
}

TEST(Main, SelectionByTheLastCharacterOfTheDeviceName) {
  FakeLayer layer;
  layer.drives.resize(8);
  // "ntape12" selects 2 because only the last character is read. "ntape8" targets 8, which the
  // loop over eight drives never reaches, so -1 is opened, as for "/" and the empty name.
  const std::pair<const char*, int> cases[] = {
      {"ntape0", 0},  {"ntape12", 2}, {"tape7", 7}, {"nst0", 0},
      {"ntape/", -1}, {"ntape8", -1}, {"", -1},
  };
  for (const auto& [name, index] : cases) {
    layer.openedIndex = -2;
    RunResult run = RunMain(layer, {"-f", name});
    EXPECT_EQ(layer.openedIndex, index) << name;
    if (index < 0) {
      EXPECT_EQ(run.out, "Device unavailable.\n") << name;
      EXPECT_EQ(run.status, 0xc0);
    }
  }
}

TEST(Main, ListingPrintsEveryDriveAndSelectsNone) {
  FakeLayer layer;
  layer.drives = {{"VEND", "LTO-8", "1.0"}, {"HP", "Ultrium 6-SCSI", "35GD"}, {"X", "Y", "Z"}};
  RunResult run = RunMain(layer, {"display", "-v"});
  EXPECT_EQ(run.out,
            "  ntape0: VEND LTO-8 1.0\n  ntape1: HP Ultrium 6-SCSI 35GD\n  ntape2: X Y Z\n");
  EXPECT_EQ(layer.openedIndex, -1);
  // Listing selects nothing, so the open fails with status 0xc0. The run ends in set-up and never
  // releases the port.
  EXPECT_EQ(run.status, 0xc0);
  EXPECT_EQ(layer.portReleases, 0);

  // Without display, the same drives are not printed; drive 2 is opened and, with no task, nothing
  // is printed.
  RunResult quiet = RunMain(layer, {"-f", "ntape2"});
  EXPECT_EQ(quiet.out, "");
}

TEST(Main, RefusedAccessAndMissingTask) {
  FakeLayer layer;
  layer.drives.resize(1);
  // 0xe00002c5 is printed as the signed int -536870203, and the exit status is its low byte 0xc5.
  layer.exclusive = static_cast<int>(0xe00002c5);
  RunResult refused = RunMain(layer, {"-v"});
  EXPECT_EQ(refused.out,
            "Cannot get exclusive access - ObtainExclusiveAccess returned -536870203\n");
  EXPECT_EQ(refused.status, 0xc5);
  EXPECT_EQ(layer.portReleases, 0);

  layer.exclusive = 0;
  // With access granted but no task, the run ends normally. The status is 0, the port is released,
  // and only -v's line feed is printed.
  RunResult noTask = RunMain(layer, {"-v"});
  EXPECT_EQ(noTask.status, 0);
  EXPECT_EQ(noTask.out, "\n");
  EXPECT_EQ(layer.portReleases, 1);
}

TEST(Main, BadBlockSizeIsRefusedBeforeAnyDriveIsTouched) {
  // Each size is either outside 1 to 16777215 or not a number. openedIndex staying -2 shows no
  // drive was opened.
  for (const char* size : {"0", "-1", "16m", "4g", "foo"}) {
    FakeLayer layer;
    layer.drives.resize(1);
    RunResult run = RunMain(layer, {"-b", size});
    EXPECT_EQ(run.status, 2) << size;
    EXPECT_EQ(layer.openedIndex, -2) << size;
    EXPECT_NE(run.err.find("is out of range: it must be 1 to 16777215 bytes.\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace reelpipe
