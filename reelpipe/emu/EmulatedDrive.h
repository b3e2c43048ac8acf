#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DriveLayer.h"

namespace reelpipe::emu {

// The commands a fault can be aimed at, by the name options use for them.
enum class CommandKind : int {
  ModeSense,
  RequestSense,
  Write,
  Filemark,
  TestUnitReady,
  Inquiry,
  ReadPosition,
  Rewind,
  Space,
  Locate,
  Read,
  Erase,
  LoadUnload,
  ModeSelect,
  FormatMedium,
  LogSense,
  ReadElementStatus,
  MoveMedium,
  InitializeElementStatus,
  Other,   // an operation code the drive does not know
};

std::optional<CommandKind> CommandKindFromName(std::string_view name);
CommandKind CommandKindOf(uint8_t opcode);

// The task operation that an injected failure makes return nonzero.
enum class FailStep { Cdb, Range, Timeout, Execute };

// The Nth command of a kind (counted from 1) ends in CHECK CONDITION with this sense.
struct CheckFault {
  CommandKind kind;
  uint64_t n;
  uint8_t key;
  uint8_t asc;
  uint8_t ascq;
};

// A step of the Nth command of a kind returns a nonzero result.
struct FailFault {
  CommandKind kind;
  uint64_t n;
  FailStep step;
};

// Decimal, or hexadecimal after 0x; the whole text must be the number.
bool ParseNumber(std::string_view text, uint64_t& value);
// KIND:N:KEY:ASC:ASCQ
std::optional<CheckFault> ParseCheckFault(std::string_view text);
// KIND:N:STEP, STEP one of cdb, range, timeout, execute
std::optional<FailFault> ParseFailFault(std::string_view text);

// Where the bytes of the records go. Without a store the drive keeps only their lengths, so
// a stream of any size costs no memory, and reads give zero bytes.
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  virtual bool Append(const uint8_t* data, size_t length) = 0;
  // Drops everything from this byte offset on.
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool Read(uint64_t offset, uint8_t* data, size_t length) = 0;
};

class MemoryRecordStore : public RecordStore {
 public:
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes go straight to a file as they are written.
class FileRecordStore : public RecordStore {
 public:
  explicit FileRecordStore(std::string path);   // creates or empties the file
  bool ok() const { return static_cast<bool>(file_); }
  bool Append(const uint8_t* data, size_t length) override;
  bool Truncate(uint64_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t length) override;

 private:
  std::string path_;
  std::fstream file_;
  uint64_t size_ = 0;
};

// A media changer that answers through the drive, as autoloaders that share the drive's
// address do. Element addresses are 16-bit; a tape is known by its volume tag.
struct ChangerConfig {
  bool present = false;
  uint16_t transport = 0;         // the one medium transport element
  uint16_t firstSlot = 0x1000;
  uint16_t slots = 0;
  uint16_t firstPort = 0x10;
  uint16_t ports = 0;
  uint16_t firstDrive = 1;
  uint16_t drives = 0;
  struct Tape {
    uint16_t element;
    std::string tag;             // empty: the cartridge has no label
  };
  std::vector<Tape> tapes;        // where the cartridges lie at power-on
};

struct DriveConfig {
  DriveIdentity identity{"EMULATED", "VIRTUAL TAPE", "0100"};
  std::string serial;            // empty: the layer numbers its drives
  uint32_t blockLength = 0;     // 0: variable-block mode
  uint8_t density = 0;
  bool writeProtect = false;
  uint64_t capacity = 0;        // bytes of record data; 0: no end
  uint64_t earlyWarning = 0;    // bytes of record data; 0: none
  std::vector<CheckFault> checks;
  std::vector<FailFault> fails;
  std::vector<int> tapeAlerts;    // TapeAlert flags set, 1 to 64
  ChangerConfig changer;
};

struct TapeObject {
  bool filemark;
  uint32_t length;   // record bytes; 0 for a filemark
};

// Sense bytes of the fixed format.
namespace sense {
constexpr uint8_t kFilemark = 0x80;
constexpr uint8_t kEom = 0x40;
constexpr uint8_t kIli = 0x20;
constexpr uint8_t kNoSense = 0x0;
constexpr uint8_t kNotReady = 0x2;
constexpr uint8_t kMediumError = 0x3;
constexpr uint8_t kIllegalRequest = 0x5;
constexpr uint8_t kDataProtect = 0x7;
constexpr uint8_t kBlankCheck = 0x8;
constexpr uint8_t kVolumeOverflow = 0xd;
}  // namespace sense

// A tape drive with one cartridge: a single partition of records and filemarks, written and
// read at a position counted in objects from the beginning. Records of equal length that
// follow each other are kept as one run, so streaming a large input costs a few entries.
class EmulatedDrive {
 public:
  explicit EmulatedDrive(DriveConfig config);

  const DriveConfig& config() const { return config_; }

  // Each command block set on a task starts a new command; the result is nonzero when a
  // failure of that step was asked for.
  int BeginCommand(const uint8_t* cdb, int length);
  int StepResult(FailStep step) const;

  // Runs the command; trace gets one line per command that ran.
  void Execute(const uint8_t* cdb, int cdbLength, uint8_t* buffer, uint32_t length,
               Direction direction, uint32_t timeout, SenseData& senseOut, uint32_t& status,
               uint64_t& transferred);
  uint32_t lastTimeout() const { return lastTimeout_; }

  void SetRecordStore(std::unique_ptr<RecordStore> store) { store_ = std::move(store); }
  RecordStore* recordStore() const { return store_.get(); }
  void SetTrace(std::ostream* trace) { trace_ = trace; }
  bool hasAttachments() const { return trace_ != nullptr || store_ != nullptr; }

  uint64_t ObjectCount() const;
  TapeObject ObjectAt(uint64_t index) const;
  uint64_t position() const { return position_; }
  uint64_t BytesBefore(uint64_t index) const;
  uint32_t blockLength() const { return blockLength_; }
  bool loaded() const { return loaded_; }
  uint64_t CommandCount(CommandKind kind) const;
  // The volume tag in the element, or nullopt when it is empty or does not exist.
  std::optional<std::string> TapeIn(uint16_t element) const;
  bool portLocked() const { return portLocked_; }

  // One line per object from the beginning: "record N" or "filemark".
  void WriteListing(std::ostream& out) const;

 private:
  struct Run {
    bool filemark;
    uint32_t length;
    uint64_t count;
    uint64_t firstObject;
    uint64_t firstByte;
  };
  struct Outcome;

  size_t RunIndexOf(uint64_t object) const;
  void TruncateAt(uint64_t object);
  void AppendObjects(bool filemark, uint32_t length, uint64_t count);
  bool PastEarlyWarning() const;
  bool AtEndOfMedium() const;   // past the warning, or no room left

  Outcome DoModeSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoRequestSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoInquiry(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoWrite(const uint8_t* cdb, const uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoWriteFilemarks(const uint8_t* cdb);
  Outcome DoTestUnitReady();
  Outcome DoRewind();
  Outcome DoReadPosition(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoSpace(const uint8_t* cdb);
  Outcome DoLocate(const uint8_t* cdb);
  Outcome DoRead(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoErase();
  Outcome DoLoadUnload(const uint8_t* cdb);
  Outcome DoModeSelect(const uint8_t* cdb, const uint8_t* buffer, uint32_t length,
                       Direction direction);
  Outcome DoFormatMedium();
  Outcome DoLogSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length, Direction direction);
  Outcome DoReadElementStatus(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                              Direction direction);
  Outcome DoMoveMedium(const uint8_t* cdb);

  struct Element {
    uint8_t type;            // 1 transport, 2 storage, 3 import/export, 4 data transfer
    uint16_t address;
    bool full = false;
    std::string tag;
    uint16_t source = 0;     // storage element the cartridge last came from; 0 unknown
  };
  Element* FindElement(uint16_t address);

  DriveConfig config_;
  uint32_t blockLength_;
  uint8_t density_;
  bool loaded_ = true;
  uint64_t position_ = 0;
  std::vector<Run> runs_;
  std::unique_ptr<RecordStore> store_;
  std::ostream* trace_ = nullptr;
  uint32_t lastTimeout_ = 0;
  std::vector<bool> alerts_;
  std::vector<Element> elements_;   // in ascending address order
  bool portLocked_ = false;

  std::vector<uint64_t> counts_;   // commands begun, by kind
  CommandKind currentKind_ = CommandKind::Other;
  uint64_t currentNumber_ = 0;
};

}  // namespace reelpipe::emu
