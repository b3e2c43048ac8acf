#pragma once
#include <cstdint>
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
  std::vector<CheckFault> checks;
  std::vector<FailFault> fails;
  std::vector<int> tapeAlerts;  // TapeAlert flags set, 1 to 64
  ChangerConfig changer;
};

// A tape drive with one cartridge: a single partition of records and filemarks, written and
// read at a position counted in objects from the beginning.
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
  void SetTrace(std::ostream* trace) { trace_ = trace; }

  uint64_t ObjectCount() const { return records_.ObjectCount(); }
  TapeObject ObjectAt(uint64_t index) const { return records_.ObjectAt(index); }
  uint64_t position() const { return position_; }
  uint64_t BytesBefore(uint64_t index) const { return records_.BytesBefore(index); }
  uint32_t blockLength() const { return blockLength_; }
  bool loaded() const { return loaded_; }
  // The volume tag in the changer's element, or nullopt when it is empty or does not exist.
  std::optional<std::string> TapeIn(uint16_t element) const;
  bool portLocked() const { return changer_ && changer_->portLocked(); }

  // One line per object from the beginning: "record N" or "filemark".
  void WriteListing(std::ostream& out) const { records_.WriteListing(out); }

 private:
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
  Outcome DoFormatMedium();

  DriveConfig config_;
  uint32_t blockLength_;
  uint8_t density_;
  bool loaded_ = true;
  uint64_t position_ = 0;
  TapeRecords records_;
  std::unique_ptr<RecordStore> store_;
  std::ostream* trace_ = nullptr;
  uint32_t lastTimeout_ = 0;
  FaultInjector faults_;
  LogPages logPages_;
  std::optional<Changer> changer_;
};

}  // namespace reelpipe::emu
