#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "emu/Changer.h"
#include "emu/CommandKinds.h"
#include "emu/Faults.h"
#include "emu/LogPages.h"
#include "emu/Outcome.h"
#include "emu/RecordStore.h"
#include "emu/TapeRecords.h"
#include "platform/DriveLayer.h"

namespace reelpipe::emu {

struct DriveConfig {
  DriveIdentity identity{"EMULATED", "VIRTUAL TAPE", "0100"};
  std::string serial;        // empty: the layer numbers its drives
  uint32_t blockLength = 0;  // 0: variable-block mode
  uint8_t density = 0;
  bool writeProtect = false;
  uint64_t capacity = 0;      // bytes of record data; 0: no end
  uint64_t earlyWarning = 0;  // bytes of record data; 0: none
  bool unloaded = false;      // the cartridge is in the drive but not loaded
  uint32_t partitions = 1;    // 1 or 2
  std::vector<CheckFault> checks;
  std::vector<FailFault> fails;
  std::vector<StatusFault> statuses;
  std::vector<int> tapeAlerts;                    // TapeAlert flags set, 1 to 64
  std::optional<std::vector<uint8_t>> alertPage;  // returned as it is instead of the flags
  ChangerConfig changer;
};

// One partition of the cartridge: its records and filemarks, counted in objects from its
// beginning, and the bytes of its records where a store is kept.
struct Partition {
  TapeRecords records;
  std::unique_ptr<RecordStore> store;  // null: lengths only
  bool overflowed = false;             // its end of data lies at the physical end of the medium
};

// Makes the store of a partition the cartridge gains; null keeps lengths only.
using StoreFactory = std::function<std::unique_ptr<RecordStore>(size_t partition)>;

// Where the medium stands: what a cartridge image keeps besides the partitions.
struct MediumState {
  bool loaded = true;
  uint32_t partition = 0;
  uint64_t position = 0;  // objects from the beginning of the partition
  uint32_t blockLength = 0;
  uint8_t density = 0;
};

// A tape drive with one cartridge of one or two partitions, written and read at a position
// counted in objects from the beginning of the current partition.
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

  // Gives every partition, present and to come, a store of the factory's making.
  void SetStoreFactory(StoreFactory factory);
  void SetTrace(std::ostream* trace) { trace_ = trace; }

  // The cartridge as an image restores it: partitions with their stores, and the medium state.
  void Restore(std::vector<Partition> partitions, const MediumState& state);
  const std::vector<Partition>& partitions() const { return partitions_; }
  MediumState state() const;

  // Of the current partition.
  uint64_t ObjectCount() const { return Current().records.ObjectCount(); }
  TapeObject ObjectAt(uint64_t index) const { return Current().records.ObjectAt(index); }
  uint64_t BytesBefore(uint64_t index) const { return Current().records.BytesBefore(index); }
  uint64_t position() const { return position_; }
  uint32_t partition() const { return partition_; }
  uint32_t blockLength() const { return blockLength_; }
  bool loaded() const { return loaded_; }
  // The volume tag in the changer's element, or nullopt when it is empty or does not exist.
  std::optional<std::string> TapeIn(uint16_t element) const;
  bool portLocked() const { return changer_ && changer_->portLocked(); }
  const Changer* changer() const { return changer_ ? &*changer_ : nullptr; }
  // An image's changer in place of the configured one.
  void SetChanger(const ChangerConfig& config) { changer_.emplace(config); }

  // One line per object from the beginning: "record N" or "filemark"; with two partitions
  // each begins with a line "partition P".
  void WriteListing(std::ostream& out) const;

 private:
  Partition& Current() { return partitions_[partition_]; }
  const Partition& Current() const { return partitions_[partition_]; }
  void SetPartitionCount(size_t count);
  // Drops the object and everything after it, with their bytes in the store.
  void TruncateAt(uint64_t object);
  bool PastEarlyWarning() const;
  bool AtEndOfMedium() const;  // past the warning, or no room left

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
  Outcome DoFormatMedium(const uint8_t* cdb);

  DriveConfig config_;
  uint32_t blockLength_;
  uint8_t density_;
  bool loaded_;
  uint32_t partition_ = 0;
  uint64_t position_ = 0;
  std::vector<Partition> partitions_;
  StoreFactory storeFactory_;
  std::ostream* trace_ = nullptr;
  uint32_t lastTimeout_ = 0;
  FaultInjector faults_;
  LogPages logPages_;
  std::optional<Changer> changer_;
};

}  // namespace reelpipe::emu
