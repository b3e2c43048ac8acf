#include "platform/linux/LinuxDriveLayer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/TaskSettings.h"
#include "platform/linux/UniqueFd.h"

namespace reelpipe {
namespace {

constexpr int kPeripheralTypeTape = 1;
constexpr unsigned kDriverSense = 0x08;     // the driver's "sense data follows" code
constexpr unsigned kDriverCodeMask = 0x0f;  // the upper bits are only retry suggestions

// Parses the N of "sgN"; false for any other name.
bool ParseSgNumber(const char* name, int& number) {
  if (std::strncmp(name, "sg", 2) != 0) return false;
  const char* first = name + 2;
  const char* last = first + std::strlen(first);
  if (first == last || !std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last;
}

// A sysfs attribute without its line feed and the space padding of the inquiry fields; an
// attribute that is missing or unreadable reads as empty.
std::string ReadAttribute(const std::string& path) {
  constexpr std::size_t kMaxAttribute = 4096;  // sysfs attributes never exceed a page
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    text.resize(kMaxAttribute);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t' ||
                           text.back() == '\r' || text.back() == '\0')) {
    text.pop_back();
  }
  return text;
}

bool IsTapeDrive(const std::string& typePath) {
  const std::string text = ReadAttribute(typePath);
  int type = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
  return error == std::errc() && end == text.data() + text.size() && type == kPeripheralTypeTape;
}

// Opens a device node on a descriptor above 2. Started with a standard stream closed, the
// program would otherwise get the device as that stream: read the archive from the drive, or
// write its messages into it, where the sg driver takes them for commands.
int OpenDevice(const LinuxDriveSeam& seam, const std::string& path, int flags) {
  const int fd = seam.open(path, flags);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);  // the standard stream it took stays closed
  errno = error;
  return moved;
}

// The open descriptor of a device, shared by the device interface and its task so that
// either may outlive the other and both see the descriptor that exclusive access put in place.
struct SgHandle {
  UniqueFd fd;
};

class SgTask : public TaskSettings {
 public:
  SgTask(std::shared_ptr<const LinuxDriveSeam> seam, std::shared_ptr<SgHandle> handle)
      : TaskSettings(kResultBadArgument, kInitialTimeoutMs),
        seam_(std::move(seam)),
        handle_(std::move(handle)) {}

  int ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) override {
    sense.fill(0);
    taskStatus = 0;
    transferred = 0;
    if (cdbLength_ == 0) return kResultBadArgument;
    if (!handle_->fd.valid()) return kResultNoDevice;

    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.dxfer_direction = direction_ == Direction::ToDevice     ? SG_DXFER_TO_DEV
                             : direction_ == Direction::FromDevice ? SG_DXFER_FROM_DEV
                                                                   : SG_DXFER_NONE;
    header.cmd_len = static_cast<unsigned char>(cdbLength_);
    header.cmdp = cdb_.data();
    header.mx_sb_len = static_cast<unsigned char>(sense.size());
    header.sbp = sense.data();
    header.dxfer_len = length_;
    header.dxferp = buffer_;
    header.timeout = timeout_;

    if (seam_->ioctl(handle_->fd.get(), header) < 0) {
      sense.fill(0);
      return kResultIOError;
    }
    const unsigned driverCode = header.driver_status & kDriverCodeMask;
    if (header.host_status != 0 || (driverCode != 0 && driverCode != kDriverSense)) {
      sense.fill(0);
      return kResultIOError;
    }

    uint32_t status = header.status;
    if (status == 0 && header.masked_status != 0) status = uint32_t{header.masked_status} << 1;
    if (status == 0 && driverCode == kDriverSense && header.sb_len_wr > 0) {
      status = kCheckCondition;
    }
    taskStatus = status;

    // A residual outside 0..length would claim bytes that never moved.
    if (length_ != 0 && header.resid >= 0 && static_cast<uint32_t>(header.resid) <= length_) {
      transferred = length_ - static_cast<uint32_t>(header.resid);
    }
    return 0;
  }

 private:
  std::shared_ptr<const LinuxDriveSeam> seam_;
  std::shared_ptr<SgHandle> handle_;
};

class SgDevice : public DeviceInterface {
 public:
  SgDevice(std::shared_ptr<const LinuxDriveSeam> seam, std::string path, int fd)
      : seam_(std::move(seam)), path_(std::move(path)), handle_(std::make_shared<SgHandle>()) {
    handle_->fd.reset(fd);
  }

  int ObtainExclusiveAccess() override {
    if (exclusive_) return 0;
    // The sg driver refuses an exclusive open while any descriptor is open, our own included.
    handle_->fd.reset();
    const int fd = OpenDevice(*seam_, path_, O_RDWR | O_NONBLOCK | O_EXCL);
    if (fd < 0) return errno == EBUSY ? kResultExclusiveAccess : kResultNoDevice;
    handle_->fd.reset(fd);
    exclusive_ = true;
    return 0;
  }

  std::unique_ptr<Task> CreateSCSITask() override {
    if (!handle_->fd.valid()) return nullptr;
    return std::make_unique<SgTask>(seam_, handle_);
  }

 private:
  std::shared_ptr<const LinuxDriveSeam> seam_;
  std::string path_;
  std::shared_ptr<SgHandle> handle_;
  bool exclusive_ = false;
};

}  // namespace

LinuxDriveLayer::LinuxDriveLayer(LinuxDriveSeam seam) {
  if (!seam.open) {
    seam.open = [](const std::string& path, int flags) { return ::open(path.c_str(), flags); };
  }
  if (!seam.ioctl) {
    seam.ioctl = [](int fd, sg_io_hdr_t& header) { return ::ioctl(fd, SG_IO, &header); };
  }
  seam_ = std::make_shared<const LinuxDriveSeam>(std::move(seam));
}

int LinuxDriveLayer::ObtainMasterPort() { return 0; }

void LinuxDriveLayer::ReleaseMasterPort() {}

int LinuxDriveLayer::Discover(std::vector<Found>& found) const {
  found.clear();
  std::error_code error;
  std::filesystem::directory_iterator entries(seam_->sysfsRoot, error);
  if (error) {
    // Without the sg driver loaded the class is absent: no drives, not a failure.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
               ? 0
               : kResultNoDevice;
  }
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    int number = 0;
    if (!ParseSgNumber(name.c_str(), number)) continue;
    const std::string base = seam_->sysfsRoot + "/" + name + "/device/";
    if (!IsTapeDrive(base + "type")) continue;
    found.push_back({number,
                     {ReadAttribute(base + "vendor"), ReadAttribute(base + "model"),
                      ReadAttribute(base + "rev")}});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.number < b.number; });
  return 0;
}

int LinuxDriveLayer::MatchTapeDrives(std::vector<DriveIdentity>& drives) {
  drives.clear();
  std::vector<Found> found;
  const int result = Discover(found);
  matched_.clear();
  hasMatched_ = result == 0;
  for (Found& drive : found) {
    matched_.push_back(drive.number);
    drives.push_back(std::move(drive.identity));
  }
  return result;
}

int LinuxDriveLayer::OpenDeviceInterface(int index, std::unique_ptr<DeviceInterface>& device) {
  device.reset();
  if (!hasMatched_) {
    std::vector<DriveIdentity> drives;
    if (MatchTapeDrives(drives) != 0) return kResultNoDevice;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= matched_.size()) return kResultNoDevice;
  const std::string path = seam_->devRoot + "/sg" + std::to_string(matched_[index]);
  // A drive that another user holds exclusively refuses even this open; it is present, so
  // the refusal is left for exclusive access to report.
  const int fd = OpenDevice(*seam_, path, O_RDWR | O_NONBLOCK);
  if (fd < 0 && errno != EBUSY) return kResultNoDevice;
  device = std::make_unique<SgDevice>(seam_, path, fd);
  return 0;
}

}  // namespace reelpipe
