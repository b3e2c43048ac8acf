/*
 * Tests the Linux drive layer against a temporary folder that holds a scsi_generic class tree and
 * a dev folder, with the layer's open and SG_IO calls routed through fixture lambdas that record
 * each call and then defer to per-test hooks. AddSg writes the sysfs attributes that discovery
 * reads. OpenOnly builds a layer, matches drives and opens index 0. ReadyTask goes on to take
 * exclusive access and create a task, so most tests start from two recorded opens: a plain one and
 * then an exclusive one. Tests that close the standard descriptors run in child processes through
 * EXPECT_EXIT and report through the exit code.
 */
#include "platform/linux/LinuxDriveLayer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Main.h"
#include "platform/SystemDriveLayer.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

namespace fs = std::filesystem;

// A scsi_generic class tree and a /dev folder of plain files standing in for the device nodes,
// with the SG_IO call replaced by a function the test chooses.
class SgFixture : public ::testing::Test {
 protected:
  // The seam lambdas capture this and read the hooks only when called, so a test may set openHook_
  // or ioctlHook_ after the layer and task exist, as most command tests do after ReadyTask.
  void SetUp() override {
    root_ = tree_.path();
    fs::create_directories(root_ / "class");
    fs::create_directories(root_ / "dev");
    seam_.sysfsRoot = (root_ / "class").string();
    seam_.devRoot = (root_ / "dev").string();
    seam_.open = [this](const std::string& path, int flags) {
      opens_.push_back({path, flags});
      if (openHook_) return openHook_(path, flags);
      return ::open(path.c_str(), flags);
    };
    // Without a hook the call returns 0 and leaves the header alone, so status, resid and host and
    // driver codes stay at the zeros the task set, and a command with data reports its whole
    // length as transferred.
    seam_.ioctl = [this](int fd, sg_io_hdr_t& header) {
      ioctlFds_.push_back(fd);
      return ioctlHook_ ? ioctlHook_(header) : 0;
    };
  }

  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  // Adds sgN as sysfs shows it: attributes end in a line feed, inquiry fields keep their padding.
  void AddSg(int n, const std::string& type, const std::string& vendor = "VENDOR  ",
             const std::string& model = "MODEL           ", const std::string& rev = "0001",
             bool node = true) {
    // The layout matches what Discover reads: sysfsRoot/sgN/device/type, vendor, model and rev.
    const fs::path device = root_ / "class" / ("sg" + std::to_string(n)) / "device";
    fs::create_directories(device);
    Write(device / "type", type + "\n");
    Write(device / "vendor", vendor + "\n");
    Write(device / "model", model + "\n");
    Write(device / "rev", rev + "\n");
    // With node false no file exists under dev, so the plain open fails with ENOENT rather than
    // EBUSY and the layer reports no device.
    if (node) Write(root_ / "dev" / ("sg" + std::to_string(n)), "");
  }

  // Uses EXPECT rather than ASSERT because the helper returns a value; on failure the caller still
  // gets a device, possibly null, and checks it itself.
  std::unique_ptr<DeviceInterface> OpenOnly(int count = 1) {
    for (int n = 0; n < count; ++n) AddSg(n, "1");
    layer_ = std::make_unique<LinuxDriveLayer>(seam_);
    std::vector<DriveIdentity> drives;
    EXPECT_EQ(layer_->MatchTapeDrives(drives), 0);
    std::unique_ptr<DeviceInterface> device;
    EXPECT_EQ(layer_->OpenDeviceInterface(0, device), 0);
    return device;
  }

  // One drive, opened exclusively, with its task.
  std::unique_ptr<Task> ReadyTask() {
    // The device is kept in the fixture so that tests can call it again or drop it, as the test of
    // a task outliving its device does.
    device_ = OpenOnly();
    EXPECT_NE(device_, nullptr);
    if (!device_) return nullptr;
    EXPECT_EQ(device_->ObtainExclusiveAccess(), 0);
    return device_->CreateSCSITask();
  }

  // One entry per call of the seam's open, in call order, including calls that a hook refuses.
  struct OpenCall {
    std::string path;
    int flags;
  };

  testing::TempDir tree_;
  fs::path root_;
  LinuxDriveSeam seam_;
  std::vector<OpenCall> opens_;
  std::function<int(const std::string&, int)> openHook_;
  std::function<int(sg_io_hdr_t&)> ioctlHook_;
  std::vector<int> ioctlFds_;
  std::unique_ptr<LinuxDriveLayer> layer_;
  std::unique_ptr<DeviceInterface> device_;
};

// Numeric order matters here: sorted as text, sg10 would come before sg2 and sg3.
TEST_F(SgFixture, ListsTapeDrivesInNumericOrderWithTrimmedIdentities) {
  AddSg(10, "1", "IBM     ", "ULT3580-TD5     ", "D8D5");
  AddSg(0, "0", "ATA     ", "Disk            ", "1.0");  // a disk is no tape drive
  AddSg(2, "1", "HP      ", "Ultrium 5-SCSI  ", "Z6ED");
  AddSg(9, "8", "HP      ", "MSL G3 Series   ", "9.10");  // a changer is no tape drive
  AddSg(3, "1");
  fs::remove(root_ / "class" / "sg3" / "device" / "rev");      // a missing attribute reads empty
  fs::create_directories(root_ / "class" / "sgx" / "device");  // not an sg name
  Write(root_ / "class" / "sgx" / "device" / "type", "1\n");

  // Discovery order is sg2, sg3, sg10: sg0 and sg9 report other peripheral types, and sgx fails
  // the name parse even though its type is 1.
  LinuxDriveLayer layer(seam_);
  EXPECT_EQ(layer.ObtainMasterPort(), 0);
  std::vector<DriveIdentity> drives;
  ASSERT_EQ(layer.MatchTapeDrives(drives), 0);
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].vendor, "HP");
  EXPECT_EQ(drives[0].product, "Ultrium 5-SCSI");
  EXPECT_EQ(drives[0].revision, "Z6ED");
  // Entry 1 is sg3, which kept the default vendor padded with spaces and lost its rev file.
  EXPECT_EQ(drives[1].vendor, "VENDOR");
  EXPECT_EQ(drives[1].revision, "");
  EXPECT_EQ(drives[2].vendor, "IBM");
  EXPECT_EQ(drives[2].product, "ULT3580-TD5");

  // The index names the drive of that place in the list: index 2 is sg10, not sg2.
  std::unique_ptr<DeviceInterface> device;
  ASSERT_EQ(layer.OpenDeviceInterface(2, device), 0);
  ASSERT_NE(device, nullptr);
  // Matching reads only sysfs, so the single open comes from OpenDeviceInterface, and it omits
  // O_EXCL.
  ASSERT_EQ(opens_.size(), 1u);
  EXPECT_EQ(opens_[0].path, seam_.devRoot + "/sg10");
  EXPECT_EQ(opens_[0].flags, O_RDWR | O_NONBLOCK);
  layer.ReleaseMasterPort();
}

TEST_F(SgFixture, NoDriveSelectedIsNoDevice) {
  AddSg(0, "0");
  AddSg(1, "1");
  LinuxDriveLayer layer(seam_);
  std::vector<DriveIdentity> drives;
  ASSERT_EQ(layer.MatchTapeDrives(drives), 0);
  ASSERT_EQ(drives.size(), 1u);
  // With one match only index 0 is valid; the negative values and those past the end must be
  // refused before any open is attempted, which the empty record below confirms.
  for (int index : {-1, -49, 1, 7}) {
    std::unique_ptr<DeviceInterface> device;
    EXPECT_EQ(layer.OpenDeviceInterface(index, device), kResultNoDevice) << index;
    EXPECT_EQ(device, nullptr);
  }
  EXPECT_TRUE(opens_.empty());
}

// The missing class folder gives ENOENT from the directory iterator, which counts as zero drives;
// the stale entry shows the output is cleared anyway.
TEST_F(SgFixture, MissingClassFolderMeansNoDrives) {
  seam_.sysfsRoot = (root_ / "absent").string();
  LinuxDriveLayer layer(seam_);
  std::vector<DriveIdentity> drives{{"stale", "", ""}};
  EXPECT_EQ(layer.MatchTapeDrives(drives), 0);
  EXPECT_TRUE(drives.empty());
  std::unique_ptr<DeviceInterface> device;
  // The match still counts as done, with an empty list, so index 0 is out of range.
  EXPECT_EQ(layer.OpenDeviceInterface(0, device), kResultNoDevice);
}

// No match is run first: OpenDeviceInterface matches on its own because none has happened yet.
TEST_F(SgFixture, DriveWhoseNodeCannotBeOpenedIsNoDevice) {
  AddSg(4, "1", "V", "M", "R", /*node=*/false);
  LinuxDriveLayer layer(seam_);
  std::unique_ptr<DeviceInterface> device;
  EXPECT_EQ(layer.OpenDeviceInterface(0, device), kResultNoDevice);
  EXPECT_EQ(device, nullptr);
}

// firstFd records what the seam returned for the first open, which in this test stays above 2 and
// so is the descriptor the device keeps.
TEST_F(SgFixture, ExclusiveAccessReopensExclusivelyAfterClosingTheFirstDescriptor) {
  int firstFd = -1;
  bool firstClosedBeforeExclusiveOpen = false;
  openHook_ = [&](const std::string& path, int flags) {
    // F_GETFD on a closed descriptor fails with EBADF, so the check shows the first descriptor was
    // closed before the exclusive open began.
    if (flags & O_EXCL) {
      // The sg driver refuses O_EXCL while our own descriptor is still open.
      firstClosedBeforeExclusiveOpen = ::fcntl(firstFd, F_GETFD) == -1 && errno == EBADF;
    }
    const int fd = ::open(path.c_str(), flags);
    if (firstFd < 0) firstFd = fd;
    return fd;
  };
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  ASSERT_EQ(opens_.size(), 2u);
  EXPECT_EQ(opens_[1].flags, O_RDWR | O_NONBLOCK | O_EXCL);
  EXPECT_EQ(opens_[1].path, opens_[0].path);
  EXPECT_TRUE(firstClosedBeforeExclusiveOpen);
  // exclusive_ is already set, so the call returns at once without reopening.
  EXPECT_EQ(device_->ObtainExclusiveAccess(), 0);  // held already: no third open
  EXPECT_EQ(opens_.size(), 2u);
}

// With 0 to 2 closed, each open would return one of them; the layer must move both descriptors
// higher and leave the low ones closed, which the checks after the command confirm.
TEST_F(SgFixture, DeviceDescriptorsStayAboveTheStandardStreams) {
  // In a child, as under a daemon: the three standard descriptors are closed, so each open of
  // the device node would return one of them.
  EXPECT_EXIT(
      {
        for (int fd = 0; fd <= 2; ++fd) ::close(fd);
        auto task = ReadyTask();
        bool ok = task != nullptr && opens_.size() == 2;
        if (ok) {
          // An all-zero six-byte block is enough to reach SG_IO; the default ioctl lambda answers
          // it with 0.
          const uint8_t cdb[6] = {0x00};
          SenseData sense{};
          uint32_t status = 0;
          uint64_t moved = 0;
          ok = task->SetCommandDescriptorBlock(cdb, 6) == 0 &&
               task->ExecuteTaskSync(sense, status, moved) == 0;
        }
        ok = ok && ioctlFds_.size() == 1 && ioctlFds_[0] > 2;
        for (int fd = 0; fd <= 2; ++fd) ok = ok && ::fcntl(fd, F_GETFD) == -1;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The temporary files are created while descriptor 0 is still open, so neither can be given it,
// and descriptor 0 stays closed for Main.
TEST_F(SgFixture, ClosedStandardInputIsAReadErrorNotTheDrive) {
  AddSg(0, "1");
  std::vector<uint8_t> opcodes;
  ioctlHook_ = [&](sg_io_hdr_t& header) {
    opcodes.push_back(header.cmdp[0]);
    return 0;
  };
  auto runWithoutInput = [&] {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ::close(STDIN_FILENO);
    LinuxDriveLayer layer(seam_);
    char program[] = "reelpipe";
    char* argv[] = {program, nullptr};
    LinuxStandardStreams standard(STDIN_FILENO, fileno(out));
    // Main reads its input from descriptor 0, which is closed here, so a read error with status 1
    // and no SG_IO request at all is the expected outcome.
    const int status = Main(1, argv, layer, standard, out, err);
    // Had the device become descriptor 0, the copy would have read it as an empty archive and
    // ended it with two filemarks and status 0.
    return status == 1 && opcodes.empty() && ::fcntl(STDIN_FILENO, F_GETFD) == -1;
  };
  EXPECT_EXIT(std::_Exit(runWithoutInput() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// In both cases the plain open either succeeds or fails with EBUSY, so a device object is always
// returned; only exclusive access reports the refusal.
TEST_F(SgFixture, BusyDriveRefusesExclusiveAccess) {
  struct Case {
    const char* name;
    bool busyWithoutExclusive;  // another user holds it exclusively: even the plain open fails
  };
  for (const Case& c : {Case{"shared by another user", false}, Case{"held exclusively", true}}) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by both iterations, so the record of opens is cleared; AddSg in
    // OpenOnly then rewrites the same sg0 files.
    opens_.clear();
    openHook_ = [&](const std::string& path, int flags) {
      if ((flags & O_EXCL) || c.busyWithoutExclusive) {
        errno = EBUSY;
        return -1;
      }
      return ::open(path.c_str(), flags);
    };
    auto device = OpenOnly();
    ASSERT_NE(device, nullptr);  // present: "Device unavailable." is not the message
    EXPECT_EQ(device->ObtainExclusiveAccess(), kResultExclusiveAccess);
    // Exclusive access closed the plain descriptor before trying, so after the refusal the device
    // holds no descriptor and cannot make a task.
    EXPECT_EQ(device->CreateSCSITask(), nullptr);
  }
}

// Only EBUSY maps to the exclusive-access result; any other errno from the exclusive open, here
// ENXIO, means no device.
TEST_F(SgFixture, ExclusiveOpenFailingOtherwiseIsNoDevice) {
  openHook_ = [](const std::string& path, int flags) {
    if (flags & O_EXCL) {
      errno = ENXIO;
      return -1;
    }
    return ::open(path.c_str(), flags);
  };
  auto device = OpenOnly();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->ObtainExclusiveAccess(), kResultNoDevice);
}

TEST_F(SgFixture, WriteSixSendsDataToTheDevice) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<uint8_t> data(32768, 0x5a);
  // Opcode 0x0a is WRITE(6); bytes 2 to 4 hold the transfer length 0x008000, which is 32768, the
  // size of the buffer.
  const uint8_t cdb[6] = {0x0a, 0x00, 0x00, 0x80, 0x00, 0x00};
  sg_io_hdr_t seen{};
  std::vector<uint8_t> seenCdb;
  ioctlHook_ = [&](sg_io_hdr_t& h) {
    seen = h;
    seenCdb.assign(h.cmdp, h.cmdp + h.cmd_len);
    h.status = 0;
    h.resid = 0;
    return 0;
  };
  ASSERT_EQ(task->SetCommandDescriptorBlock(cdb, 6), 0);
  ASSERT_EQ(task->SetScatterGatherEntries(data.data(), 32768, Direction::ToDevice), 0);
  ASSERT_EQ(task->SetTimeoutDuration(900000), 0);
  SenseData sense;
  // The 0xee fill and the status of 99 show that the task clears both before the request.
  sense.fill(0xee);
  uint32_t status = 99;
  uint64_t transferred = 0;
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);

  EXPECT_EQ(seen.interface_id, 'S');
  EXPECT_EQ(seen.dxfer_direction, SG_DXFER_TO_DEV);
  EXPECT_EQ(seenCdb, std::vector<uint8_t>(cdb, cdb + 6));
  EXPECT_EQ(seen.dxferp, data.data());
  EXPECT_EQ(seen.dxfer_len, 32768u);
  // 18 is the size of SenseData, passed as the most sense data the driver may write.
  EXPECT_EQ(seen.mx_sb_len, 18);
  EXPECT_EQ(seen.sbp, sense.data());
  EXPECT_EQ(seen.timeout, 900000u);
  EXPECT_EQ(seen.iovec_count, 0);
  ASSERT_EQ(ioctlFds_.size(), 1u);
  EXPECT_GE(ioctlFds_[0], 0);
  EXPECT_EQ(status, 0u);
  // resid 0 against a length of 32768 gives 32768 - 0 transferred.
  EXPECT_EQ(transferred, 32768u);
  EXPECT_EQ(sense, SenseData{});
}

TEST_F(SgFixture, DataInCommandReportsWhatArrived) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<uint8_t> data(255, 0);
  const uint8_t cdb[6] = {0x1a, 0x00, 0x0f, 0x00, 0xff, 0x00};
  sg_io_hdr_t seen{};
  ioctlHook_ = [&](sg_io_hdr_t& h) {
    seen = h;
    static_cast<uint8_t*>(h.dxferp)[0] = 0x1b;
    // A residual of 227 means 255 - 227 = 28 bytes arrived.
    h.resid = 255 - 28;
    return 0;
  };
  task->SetCommandDescriptorBlock(cdb, 6);
  task->SetScatterGatherEntries(data.data(), 255, Direction::FromDevice);
  task->SetTimeoutDuration(300000);
  SenseData sense{};
  uint32_t status = 0;
  uint64_t transferred = 0;
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
  EXPECT_EQ(seen.dxfer_direction, SG_DXFER_FROM_DEV);
  EXPECT_EQ(seen.cmd_len, 6);
  EXPECT_EQ(seen.dxfer_len, 255u);
  EXPECT_EQ(seen.timeout, 300000u);
  EXPECT_EQ(data[0], 0x1b);
  EXPECT_EQ(transferred, 28u);
}

TEST_F(SgFixture, CommandWithoutDataKeepsTheLastTimeOut) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<sg_io_hdr_t> seen;
  std::vector<std::vector<uint8_t>> cdbs;
  ioctlHook_ = [&](sg_io_hdr_t& h) {
    seen.push_back(h);
    cdbs.emplace_back(h.cmdp, h.cmdp + h.cmd_len);
    return 0;
  };
  SenseData sense{};
  uint32_t status = 0;
  // Starting at 7 shows that a command without data reports 0, since a zero length skips the
  // residual calculation.
  uint64_t transferred = 7;

  // A first command that sets no time-out gets the new task's one.
  const uint8_t locate[10] = {0x2b, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0};
  task->SetCommandDescriptorBlock(locate, 10);
  task->SetScatterGatherEntries(nullptr, 0, Direction::None);
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
  EXPECT_EQ(transferred, 0u);

  uint8_t buffer[16];
  const uint8_t move[12] = {0xa5, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0};
  task->SetScatterGatherEntries(buffer, sizeof buffer, Direction::FromDevice);
  task->SetTimeoutDuration(300000);
  task->SetCommandDescriptorBlock(move, 12);
  task->SetScatterGatherEntries(nullptr, 0, Direction::None);  // the range is cleared again
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);

  task->SetCommandDescriptorBlock(locate, 10);
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].timeout, kInitialTimeoutMs);
  // The time-out set for the second command stays on the task, so the third command, which sets
  // none, still sends 300000.
  EXPECT_EQ(seen[1].timeout, 300000u);
  EXPECT_EQ(seen[2].timeout, 300000u);
  for (const sg_io_hdr_t& h : seen) {
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(h.dxfer_len, 0u);
    EXPECT_EQ(h.dxferp, nullptr);
  }
  EXPECT_EQ(cdbs[0], std::vector<uint8_t>(locate, locate + 10));
  EXPECT_EQ(cdbs[1], std::vector<uint8_t>(move, move + 12));
}

TEST_F(SgFixture, CheckConditionCarriesTheSenseData) {
  // How the status may come back: the SAM status byte, only the old shifted form, or only the
  // driver's word that sense data follows.
  struct Case {
    const char* name;
    unsigned char status, masked;
    unsigned short driver;
  };
  // Traced through the task: 0x02 is taken as is; masked 0x01 shifted left by one gives 0x02;
  // driver 0x08 with 18 sense bytes written is mapped to check condition; 0x18 masked with 0x0f is
  // 0x08, so the retry bits do not make it a failure.
  const Case cases[] = {{"status byte", 0x02, 0x01, 0x08},
                        {"masked status only", 0x00, 0x01, 0x00},
                        {"driver sense only", 0x00, 0x00, 0x08},
                        {"driver sense with a retry suggestion", 0x02, 0x01, 0x18}};
  const SenseData endOfMedium{0x70, 0, 0x40, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 0};
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<uint8_t> data(4096, 1);
  const uint8_t cdb[6] = {0x0a, 0, 0, 0x10, 0, 0};
  task->SetCommandDescriptorBlock(cdb, 6);
  task->SetScatterGatherEntries(data.data(), 4096, Direction::ToDevice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ioctlHook_ = [&](sg_io_hdr_t& h) {
      std::copy(endOfMedium.begin(), endOfMedium.end(), static_cast<uint8_t*>(h.sbp));
      h.sb_len_wr = 18;
      h.status = c.status;
      h.masked_status = c.masked;
      h.driver_status = c.driver;
      h.resid = 1024;
      return 0;
    };
    SenseData sense{};
    uint32_t status = 0;
    uint64_t transferred = 0;
    ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
    EXPECT_EQ(status, kCheckCondition);
    EXPECT_EQ(sense, endOfMedium);
    // 4096 bytes were offered and resid was 1024, so 4096 - 1024 = 3072 are reported.
    EXPECT_EQ(transferred, 3072u);
  }
}

TEST_F(SgFixture, OtherStatusIsPassedOn) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  const uint8_t tur[6] = {};
  task->SetCommandDescriptorBlock(tur, 6);
  // Because the status byte is nonzero, the masked form is not consulted and 0x08 passes through
  // unchanged.
  ioctlHook_ = [](sg_io_hdr_t& h) {
    h.status = 0x08;  // BUSY
    h.masked_status = 0x04;
    return 0;
  };
  SenseData sense{};
  uint32_t status = 0;
  uint64_t transferred = 0;
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
  EXPECT_EQ(status, 0x08u);
}

TEST_F(SgFixture, FailedExecutionIsNotATaskStatus) {
  struct Case {
    const char* name;
    int ioctlResult;
    unsigned short host, driver;
  };
  // Host status is checked before driver status, so a host error is a failure even when the driver
  // says sense data follows; driver codes 0x04 and 0x06 are neither 0 nor the sense code.
  const Case cases[] = {{"ioctl fails", -1, 0, 0},       {"host timed out", 0, 0x03, 0},
                        {"no connection", 0, 0x01, 0},   {"driver error", 0, 0, 0x04},
                        {"driver time-out", 0, 0, 0x06}, {"host error with sense", 0, 0x07, 0x08}};
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<uint8_t> data(512, 0);
  const uint8_t cdb[6] = {0x08, 0, 0, 0x02, 0, 0};
  task->SetCommandDescriptorBlock(cdb, 6);
  task->SetScatterGatherEntries(data.data(), 512, Direction::FromDevice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ioctlHook_ = [&](sg_io_hdr_t& h) {
      if (c.ioctlResult < 0) {
        errno = EIO;
        return -1;
      }
      h.host_status = c.host;
      h.driver_status = c.driver;
      h.status = 0x02;
      h.sb_len_wr = 18;
      // The hook writes a status and sense bytes into the header; the checks below show that a
      // failed execution discards them all.
      static_cast<uint8_t*>(h.sbp)[2] = 0x03;
      return 0;
    };
    SenseData sense{};
    uint32_t status = 5;
    uint64_t transferred = 5;
    EXPECT_EQ(task->ExecuteTaskSync(sense, status, transferred), kResultIOError);
    EXPECT_NE(status, kCheckCondition);
    EXPECT_EQ(transferred, 0u);
    EXPECT_EQ(sense, SenseData{});
  }
}

TEST_F(SgFixture, ResidualOutsideTheRangeClaimsNothing) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  std::vector<uint8_t> data(100, 0);
  const uint8_t cdb[6] = {0x08, 0, 0, 0, 100, 0};
  task->SetCommandDescriptorBlock(cdb, 6);
  task->SetScatterGatherEntries(data.data(), 100, Direction::FromDevice);
  // -5 is negative and 101 is past the length, so neither is trusted; 100 is in range and
  // legitimately leaves 100 - 100 = 0.
  for (int resid : {-5, 101, 100}) {
    ioctlHook_ = [&](sg_io_hdr_t& h) {
      h.resid = resid;
      return 0;
    };
    SenseData sense{};
    uint32_t status = 0;
    uint64_t transferred = 9;
    ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
    EXPECT_EQ(transferred, 0u) << resid;
  }
}

TEST_F(SgFixture, RefusedSettingsAndMissingBlock) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  SenseData sense{};
  uint32_t status = 0;
  uint64_t transferred = 0;
  // Before any block is set, cdbLength_ is 0 and the task refuses without reaching SG_IO.
  EXPECT_EQ(task->ExecuteTaskSync(sense, status, transferred), kResultBadArgument);  // no block yet

  const uint8_t cdb[16] = {0x12};
  // The lengths accepted in the other tests are 6, 10 and 12; these four must all be refused.
  for (int length : {0, 5, 7, 16}) {
    EXPECT_EQ(task->SetCommandDescriptorBlock(cdb, length), kResultBadArgument) << length;
  }
  EXPECT_EQ(task->SetCommandDescriptorBlock(nullptr, 6), kResultBadArgument);
  uint8_t buffer[4];
  // A buffer with no direction, a direction with no buffer and an out-of-range direction value are
  // each refused.
  EXPECT_EQ(task->SetScatterGatherEntries(buffer, 4, Direction::None), kResultBadArgument);
  EXPECT_EQ(task->SetScatterGatherEntries(nullptr, 4, Direction::ToDevice), kResultBadArgument);
  EXPECT_EQ(task->SetScatterGatherEntries(buffer, 4, static_cast<Direction>(3)),
            kResultBadArgument);
  EXPECT_TRUE(ioctlFds_.empty());
}

// The task holds its own share of the descriptor's owner, so dropping the device and the layer
// does not close the descriptor.
TEST_F(SgFixture, TaskKeepsTheDescriptorAfterTheDeviceIsGone) {
  auto task = ReadyTask();
  ASSERT_NE(task, nullptr);
  device_.reset();
  layer_.reset();
  const uint8_t tur[6] = {};
  task->SetCommandDescriptorBlock(tur, 6);
  SenseData sense{};
  uint32_t status = 0;
  uint64_t transferred = 0;
  ioctlHook_ = [](sg_io_hdr_t&) { return 0; };
  ASSERT_EQ(task->ExecuteTaskSync(sense, status, transferred), 0);
  ASSERT_EQ(ioctlFds_.size(), 1u);
  EXPECT_NE(::fcntl(ioctlFds_[0], F_GETFD), -1);  // still open: the task holds it
}

// Index -1 is no device on any machine: either the match over the real sysfs fails, or the index
// check rejects it.
TEST(SystemDriveLayer, IsTheLinuxLayerOnTheRealSystem) {
  auto layer = MakeSystemDriveLayer();
  ASSERT_NE(dynamic_cast<LinuxDriveLayer*>(layer.get()), nullptr);
  EXPECT_EQ(layer->ObtainMasterPort(), 0);
  std::unique_ptr<DeviceInterface> device;
  EXPECT_EQ(layer->OpenDeviceInterface(-1, device), kResultNoDevice);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace reelpipe
