/*
 * Emulates a sequential-access drive. Execute takes one command block and asks the fault injector
 * whether it runs. It then dispatches it to a Do method, the log pages or the changer, and finally
 * applies any injected status or sense before handing back sense, status and bytes moved. The
 * medium is a list of partitions, each with a record list and an optional store. The store holds
 * record data back to back, so a record starts at the sum of the lengths before it. position_
 * counts objects (records and filemarks) in partition partition_. Writes, filemarks and erase cut
 * everything from the position on.
 */
#include "emu/EmulatedDrive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "BigEndian.h"
#include "OperationCodes.h"

namespace reelpipe::emu {

EmulatedDrive::EmulatedDrive(DriveConfig config)
    : config_(std::move(config)),
      blockLength_(config_.blockLength & 0xffffff),
      density_(config_.density),
      loaded_(!config_.unloaded),
      faults_(config_.checks, config_.fails, config_.statuses),
      logPages_(config_.tapeAlerts, config_.alertPage) {
  if (config_.changer.present) changer_.emplace(config_.changer);
  // Only a configured 2 gives two partitions; any other value gives one.
  SetPartitionCount(config_.partitions == 2 ? 2 : 1);
}

void EmulatedDrive::SetStoreFactory(StoreFactory factory) {
  storeFactory_ = std::move(factory);
  // Gives a store to each partition that lacks one; partitions that already have a store keep it.
  SetPartitionCount(partitions_.size());
}

void EmulatedDrive::SetPartitionCount(size_t count) {
  partitions_.resize(count);
  for (size_t p = 0; p < count; ++p)
    if (!partitions_[p].store && storeFactory_) partitions_[p].store = storeFactory_(p);
}

void EmulatedDrive::Restore(std::vector<Partition> partitions, const MediumState& state) {
  // Partitions are taken as given. No store is created for one that lacks it, and its records then
  // read as zeros.
  partitions_ = std::move(partitions);
  // At least one partition is kept, so there is always a current one.
  if (partitions_.empty()) partitions_.resize(1);
  loaded_ = state.loaded;
  // The partition is clamped before the position, and the position is clamped against that
  // partition's object count. Partition 5 on a two-partition medium becomes 1.
  partition_ = std::min<uint32_t>(state.partition, static_cast<uint32_t>(partitions_.size() - 1));
  position_ = std::min(state.position, Current().records.ObjectCount());
  blockLength_ = state.blockLength & 0xffffff;
  density_ = state.density;
}

MediumState EmulatedDrive::state() const {
  return {loaded_, partition_, position_, blockLength_, density_};
}

void EmulatedDrive::WriteListing(std::ostream& out) const {
  for (size_t p = 0; p < partitions_.size(); ++p) {
    // A partition header is written only when there is more than one partition.
    if (partitions_.size() > 1) out << "partition " << p << '\n';
    partitions_[p].records.WriteListing(out);
  }
}

std::optional<std::string> EmulatedDrive::TapeIn(uint16_t element) const {
  return changer_ ? changer_->TapeIn(element) : std::nullopt;
}

int EmulatedDrive::BeginCommand(const uint8_t* cdb, int length) {
  // Lets the fault injector see the command before Execute runs; the return is its result for the
  // command-block step.
  faults_.Begin(cdb, length);
  return StepResult(FailStep::Cdb);
}

int EmulatedDrive::StepResult(FailStep step) const { return faults_.StepResult(step); }

void EmulatedDrive::Execute(const uint8_t* cdb, int cdbLength, uint8_t* buffer, uint32_t length,
                            Direction direction, uint32_t timeout, SenseData& senseOut,
                            uint32_t& status, uint64_t& transferred) {
  lastTimeout_ = timeout;
  const CheckFault* injected = faults_.Check();
  const StatusFault* injectedStatus = faults_.Status();

  Outcome outcome;
  // NO SENSE and RECOVERED ERROR report a command that was carried out; any other key one
  // that was refused. A status other than CHECK CONDITION (BUSY, RESERVATION CONFLICT) means
  // the command never started.
  bool run = injectedStatus == nullptr && (injected == nullptr || injected->key <= 1);
  if (run) {
    // The given length must equal the length the operation code calls for, so a 6-byte command
    // sent in 10 bytes is refused.
    if (cdbLength < 1 || op::CdbLength(cdb[0]) != cdbLength) {
      outcome = Outcome::Illegal();
    } else {
      switch (cdb[0]) {
        case op::kModeSense6:
          outcome = DoModeSense(cdb, buffer, length, direction);
          break;
        case op::kRequestSense:
          outcome = DoRequestSense(cdb, buffer, length, direction);
          break;
        case op::kInquiry:
          outcome = DoInquiry(cdb, buffer, length, direction);
          break;
        case op::kWrite6:
          outcome = DoWrite(cdb, buffer, length, direction);
          break;
        case op::kWriteFilemarks6:
          outcome = DoWriteFilemarks(cdb);
          break;
        case op::kTestUnitReady:
          outcome = DoTestUnitReady();
          break;
        case op::kRewind:
          outcome = DoRewind();
          break;
        case op::kReadPosition:
          outcome = DoReadPosition(cdb, buffer, length, direction);
          break;
        case op::kSpace6:
          outcome = DoSpace(cdb);
          break;
        case op::kLocate10:
          outcome = DoLocate(cdb);
          break;
        case op::kRead6:
          outcome = DoRead(cdb, buffer, length, direction);
          break;
        case op::kErase6:
          outcome = DoErase();
          break;
        case op::kLoadUnload:
          outcome = DoLoadUnload(cdb);
          break;
        case op::kModeSelect6:
          outcome = DoModeSelect(cdb, buffer, length, direction);
          break;
        case op::kFormatMedium:
          outcome = DoFormatMedium(cdb);
          break;
        case op::kLogSense:
          outcome = logPages_.LogSense(cdb, buffer, length, direction);
          break;
        case op::kReadElementStatus:
        case op::kMoveMedium:
        case op::kInitializeElementStatus:
          if (!changer_) {
            outcome = Outcome::Check(sense::kIllegalRequest, 0x20, 0x00);
          } else if (cdb[0] == op::kReadElementStatus) {
            outcome = changer_->ReadElementStatus(cdb, buffer, length, direction);
          } else if (cdb[0] == op::kMoveMedium) {
            outcome = changer_->MoveMedium(cdb);
          } else {
            outcome = Outcome::Good();  // the inventory is always known
          }
          break;
        default:
          outcome = Outcome::Check(sense::kIllegalRequest, 0x20, 0x00);  // invalid opcode
          break;
      }
    }
  }
  if (injectedStatus) {
    // The outcome is rebuilt from Good with only the status set, so any sense the command might
    // have produced is dropped.
    outcome = Outcome::Good();
    outcome.status = injectedStatus->status;
  } else if (injected) {
    Outcome forced = Outcome::Check(injected->key, injected->asc, injected->ascq);
    // The byte count is kept when the command ran (key 0 or 1), but its own sense is always
    // replaced by the injected one.
    forced.transferred = run ? outcome.transferred : 0;
    outcome = forced;
  }

  senseOut = outcome.sense;
  status = outcome.status;
  transferred = outcome.transferred;

  if (trace_) {
    char hex[4];
    for (int i = 0; i < cdbLength; ++i) {
      // hex holds a space, two digits and the terminator. A line looks like "00 00 00 00 00 00 |
      // 0": the command bytes, then the data length.
      std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", cdb[i]);
      *trace_ << hex;
    }
    *trace_ << " | " << length << '\n';
  }
}

bool EmulatedDrive::PastEarlyWarning() const {
  // An early-warning value of 0 turns the check off. Otherwise the position counts as past it only
  // when the bytes before it strictly exceed the mark.
  return config_.earlyWarning != 0 && BytesBefore(position_) > config_.earlyWarning;
}

bool EmulatedDrive::AtEndOfMedium() const {
  // A capacity of 0 means no limit. Reaching the capacity exactly already counts as the end of the
  // medium.
  return PastEarlyWarning() ||
         (config_.capacity != 0 && BytesBefore(position_) >= config_.capacity);
}

void EmulatedDrive::TruncateAt(uint64_t object) {
  Partition& part = Current();
  // Nothing is cut at or past the end of data, and the overflowed flag then stays as it is.
  if (object >= part.records.ObjectCount()) return;
  // Taken before the records are cut: it is the store offset where the first removed object's data
  // began.
  const uint64_t bytes = part.records.BytesBefore(object);
  part.records.TruncateAt(object);
  part.overflowed = false;  // the end of data moved back from the physical end
  if (part.store) part.store->Truncate(bytes);
}

Outcome EmulatedDrive::DoModeSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                   Direction direction) {
  // Byte 1 holds the DBD bit; byte 2 holds the page control in its top two bits and the page code
  // in its low six.
  const bool noDescriptor = cdb[1] & 0x08;
  const uint8_t control = cdb[2] >> 6;
  const uint8_t page = cdb[2] & 0x3f;
  // Page control 1 (changeable) and 2 (default) both get the current values.
  if (control == 3) return Outcome::Check(sense::kIllegalRequest, 0x39, 0x00);  // no saved values
  const bool changerPage = changer_ && (page == 0x1d || page == 0x3f);
  // Accepted pages are the data compression page 0Fh, all pages 3Fh, and, with a changer, the
  // address page 1Dh.
  if (page != 0x0f && page != 0x3f && !changerPage) return Outcome::Illegal();

  // 48 bytes is the largest reply: a 4-byte header, an 8-byte descriptor, 16 bytes of compression
  // page and a 20-byte address page.
  std::array<uint8_t, 48> data{};
  size_t n = 4;
  data[1] = 0;                                                               // medium type
  data[2] = static_cast<uint8_t>((config_.writeProtect ? 0x80 : 0) | 0x10);  // buffered mode 1
  if (!noDescriptor) {
    data[3] = 8;
    data[4] = density_;
    // Bytes 9-11 are descriptor bytes 5-7, the block length; 0 means variable-length records.
    PutBe24(&data[9], blockLength_);
    n += 8;
  }
  // Page 1Dh alone leaves out the compression page; 3Fh gives both.
  if (page != 0x1d) {
    // Data compression page: compression possible, not enabled.
    data[n] = 0x0f;
    data[n + 1] = 0x0e;
    // Byte 2 bit 6 is DCC and byte 3 bit 7 is DDE; DCE stays clear.
    data[n + 2] = 0x40;
    data[n + 3] = 0x80;
    n += 16;
  }
  if (changerPage) {
    changer_->PutAddressPage(&data[n]);
    n += 20;
  }
  // The mode data length leaves out its own byte, so a reply with all parts gives 47.
  data[0] = static_cast<uint8_t>(n - 1);
  // cdb[4] is the allocation length.
  return Outcome::Good(SendData(data.data(), n, cdb[4], buffer, length, direction));
}

Outcome EmulatedDrive::DoRequestSense(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                      Direction direction) {
  std::array<uint8_t, 32> data{};
  // Fixed-format sense with 24 additional bytes. It is built from the drive's state now, not from
  // an earlier command's sense.
  data[0] = 0x70;
  // At early warning or at capacity, the EOM bit is set with key NO SENSE.
  data[2] = static_cast<uint8_t>(AtEndOfMedium() ? sense::kEom : 0);
  data[7] = static_cast<uint8_t>(data.size() - 8);
  if (loaded_ && position_ == 0) data[19] |= 0x01;  // at the beginning of the medium
  if (loaded_ && config_.writeProtect) data[20] |= 0x10;
  // With no medium loaded, NOT READY with ASC 3Ah (medium not present) replaces the key set above.
  if (!loaded_) {
    data[2] = sense::kNotReady;
    data[12] = 0x3a;
  }
  return Outcome::Good(SendData(data.data(), data.size(), cdb[4], buffer, length, direction));
}

Outcome EmulatedDrive::DoInquiry(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                 Direction direction) {
  // The allocation length is 16 bits, in bytes 3-4.
  const uint32_t allocation = Be16(&cdb[3]);
  std::vector<uint8_t> data;
  // With EVPD clear the standard data is sent, and a nonzero page code is refused.
  if (!(cdb[1] & 0x01)) {
    if (cdb[2] != 0) return Outcome::Illegal();
    data.assign(36, 0);
    data[0] = 0x01;  // sequential-access device
    data[1] = 0x80;  // removable medium
    // Version 5 and response data format 2; 31 additional bytes make 36 in all.
    data[2] = 0x05;
    data[3] = 0x02;
    data[4] = 31;
    PutPadded(&data[8], 8, config_.identity.vendor);
    PutPadded(&data[16], 16, config_.identity.product);
    PutPadded(&data[32], 4, config_.identity.revision);
  } else if (cdb[2] == 0x00) {
    // Supported VPD pages: 00h and 80h.
    data = {0x01, 0x00, 0x00, 0x02, 0x00, 0x80};
  } else if (cdb[2] == 0x80) {
    const std::string& serial = config_.serial;
    // The page length is one byte, so 4 + 251 keeps the whole page within 255 bytes.
    const size_t shown = std::min<size_t>(serial.size(), 251);
    data.assign(4 + shown, 0);
    data[0] = 0x01;
    data[1] = 0x80;
    data[3] = static_cast<uint8_t>(shown);
    std::copy_n(serial.begin(), shown, data.begin() + 4);
  } else {
    return Outcome::Illegal();
  }
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

Outcome EmulatedDrive::DoWrite(const uint8_t* cdb, const uint8_t* buffer, uint32_t length,
                               Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  // Byte 1 may carry only the fixed bit. Bytes 2-4 count blocks in fixed mode and bytes otherwise.
  const bool fixed = cdb[1] & 0x01;
  const uint32_t count = Be24(&cdb[2]);
  if (cdb[1] & 0xfe) return Outcome::Illegal();
  if (fixed && blockLength_ == 0) return Outcome::Illegal();
  // For example, 4 fixed blocks of 1024 need a data range of exactly 4096 bytes.
  const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
  // The data range must hold exactly what the command block asks to move.
  if (bytes != length || (bytes != 0 && (direction != Direction::ToDevice || buffer == nullptr)))
    return Outcome::Illegal();
  if (config_.writeProtect) return Outcome::WriteProtected();
  // A zero count writes nothing and cuts nothing beyond the position.
  if (count == 0) return Outcome::Good();

  TruncateAt(position_);  // what lay beyond the written record is gone
  Partition& part = Current();
  // Past the physical end nothing more fits, however short.
  if (part.overflowed)
    return Outcome::Check(sense::kVolumeOverflow | sense::kEom, 0x00, 0x02, count);
  // The store offset of the new data, and the size a failed append is cut back to.
  const uint64_t used = BytesBefore(position_);
  const uint32_t recordLength = fixed ? blockLength_ : count;
  const uint64_t records = fixed ? count : 1;
  uint64_t fit = records;
  const bool overflow = config_.capacity != 0 && used + bytes > config_.capacity;
  // Fixed blocks fill the space that is left. With capacity 10000, 8000 used and 4 blocks of 1024,
  // one block fits (2000 / 1024), leaving a residue of 3. A variable record is written whole or
  // not at all.
  if (overflow) fit = config_.capacity > used ? (config_.capacity - used) / recordLength : 0;
  if (!fixed && overflow) fit = 0;

  const uint64_t written = fit * recordLength;
  if (written != 0) {
    // The store is written first, so a failed append never leaves the record list with records
    // whose bytes are missing.
    if (part.store && !part.store->Append(buffer, written)) {
      part.store->Truncate(used);
      return Outcome::Check(sense::kMediumError, 0x0c, 0x00);
    }
    part.records.Append(false, recordLength, fit);
    position_ += fit;
  }
  // The partition stays overflowed until a truncation moves its end back, so later writes to it
  // are refused outright.
  if (overflow) {
    part.overflowed = true;
    // The residue is in blocks when fixed and in bytes, the whole count, when variable.
    const uint32_t residue = static_cast<uint32_t>(fixed ? records - fit : count);
    return Outcome::Check(sense::kVolumeOverflow | sense::kEom, 0x00, 0x02, residue, written);
  }
  // Early warning is reported only after the data went down in full, as NO SENSE with EOM.
  if (PastEarlyWarning())
    return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x02, 0, written);
  return Outcome::Good(written);
}

Outcome EmulatedDrive::DoWriteFilemarks(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  if (cdb[1] & 0xfe) return Outcome::Illegal();  // setmarks are not supported
  if (config_.writeProtect) return Outcome::WriteProtected();
  const uint32_t count = Be24(&cdb[2]);
  if (count == 0) return Outcome::Good();  // only flushes the buffer
  TruncateAt(position_);
  if (Current().overflowed)
    return Outcome::Check(sense::kVolumeOverflow | sense::kEom, 0x00, 0x02, count);
  // Filemarks add no bytes, so they never reach capacity; only an already overflowed partition
  // refuses them.
  Current().records.Append(true, 0, count);
  position_ += count;
  if (PastEarlyWarning()) return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x02, 0);
  return Outcome::Good();
}

Outcome EmulatedDrive::DoTestUnitReady() { return loaded_ ? Outcome::Good() : Outcome::NoMedium(); }

Outcome EmulatedDrive::DoRewind() {
  if (!loaded_) return Outcome::NoMedium();
  position_ = 0;  // of the current partition
  return Outcome::Good();
}

Outcome EmulatedDrive::DoReadPosition(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                      Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  // Service actions 0 and 1 (short form with a block id or a vendor-specific id) get the same
  // data.
  if ((cdb[1] & 0x1f) > 1) return Outcome::Illegal();  // only the short form
  std::array<uint8_t, 20> data{};
  // BOP is set at object 0, EOP at early warning or at capacity.
  data[0] = static_cast<uint8_t>((position_ == 0 ? 0x80 : 0) | (AtEndOfMedium() ? 0x40 : 0));
  data[1] = static_cast<uint8_t>(partition_);
  // First and last block locations are both the position, cut to 32 bits. The buffered block and
  // byte counts stay 0.
  PutBe32(&data[4], static_cast<uint32_t>(position_));
  PutBe32(&data[8], static_cast<uint32_t>(position_));
  return Outcome::Good(SendData(data.data(), data.size(), 20, buffer, length, direction));
}

Outcome EmulatedDrive::DoSpace(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  const uint8_t code = cdb[1] & 0x07;
  // Shifting up and then arithmetically down sign-extends the 24 bits, so FFFFFEh gives -2.
  int32_t count = static_cast<int32_t>(Be24(&cdb[2]) << 8) >> 8;  // 24-bit two's complement
  const uint64_t end = ObjectCount();
  // Code 3 goes to end of data whatever the count. Any code other than 0 (blocks) and 1
  // (filemarks) is refused.
  if (code == 3) {
    position_ = end;
    return Outcome::Good();
  }
  if (code != 0 && code != 1) return Outcome::Illegal();
  const bool overFilemarks = code == 1;
  // A count of 0 runs neither loop and succeeds without moving.
  uint32_t left = static_cast<uint32_t>(count < 0 ? -static_cast<int64_t>(count) : count);

  if (count > 0) {
    while (left > 0) {
      // Reaching end of data gives blank check, with the count not yet spaced as residue.
      if (position_ >= end) return Outcome::Check(sense::kBlankCheck, 0x00, 0x05, left);
      const TapeRecords::Run& run = Current().records.RunAt(position_);
      // Objects left in this run from the position, so a whole run is crossed in one step.
      const uint64_t inRun = run.firstObject + run.count - position_;
      if (run.filemark) {
        // Spacing blocks stops just past the first filemark, reporting FILEMARK with the count not
        // yet spaced. Spacing filemarks counts them run by run.
        const uint64_t step = overFilemarks ? std::min<uint64_t>(inRun, left) : 1;
        position_ += step;
        if (!overFilemarks)
          return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, left);
        left -= static_cast<uint32_t>(step);
      } else {
        // When spacing filemarks, records are skipped without counting.
        const uint64_t step = overFilemarks ? inRun : std::min<uint64_t>(inRun, left);
        position_ += step;
        if (!overFilemarks) left -= static_cast<uint32_t>(step);
      }
    }
  } else {
    while (left > 0) {
      // Reaching the beginning of the partition before the count runs out gives EOM with 00h/04h.
      if (position_ == 0) return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x04, left);
      // Looks at the run of the object just before the position. With objects r,r,FM,r at position
      // 4 and a count of -3, one record is stepped back over. Spacing then stops at position 2, in
      // front of the filemark, with 2 left.
      const TapeRecords::Run& run = Current().records.RunAt(position_ - 1);
      const uint64_t inRun = position_ - run.firstObject;
      if (run.filemark) {
        if (!overFilemarks) {
          --position_;  // crossed to the side towards the beginning
          return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, left);
        }
        const uint64_t step = std::min<uint64_t>(inRun, left);
        position_ -= step;  // ends on the side of the filemark towards the beginning
        left -= static_cast<uint32_t>(step);
      } else {
        const uint64_t step = overFilemarks ? inRun : std::min<uint64_t>(inRun, left);
        position_ -= step;
        if (!overFilemarks) left -= static_cast<uint32_t>(step);
      }
    }
  }
  return Outcome::Good();
}

Outcome EmulatedDrive::DoLocate(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  const bool changePartition = cdb[1] & 0x02;
  if (cdb[1] & 0x04) return Outcome::Illegal();  // block addresses only, no device-specific ones
  if (changePartition) {
    // The partition changes before the target is checked, so a failing locate still leaves the new
    // partition selected.
    if (cdb[8] >= partitions_.size()) return Outcome::Illegal();
    partition_ = cdb[8];
  }
  const uint64_t target = Be32(&cdb[3]);
  const uint64_t end = ObjectCount();
  // The end of data itself is a valid target. Beyond it, the drive stops at the end and reports
  // blank check.
  if (target > end) {
    position_ = end;
    return Outcome::Check(sense::kBlankCheck, 0x00, 0x05);
  }
  position_ = target;
  return Outcome::Good();
}

Outcome EmulatedDrive::DoRead(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                              Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  const bool fixed = cdb[1] & 0x01;
  const bool sili = cdb[1] & 0x02;
  const uint32_t count = Be24(&cdb[2]);
  // Refused: reserved bits, SILI together with fixed blocks, and fixed mode with no block length
  // set.
  if ((cdb[1] & 0xfc) || (fixed && sili) || (fixed && blockLength_ == 0)) return Outcome::Illegal();
  const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
  // A range larger than the request is fine; one too small cannot take the data.
  if (bytes > length || (bytes != 0 && (direction != Direction::FromDevice || buffer == nullptr)))
    return Outcome::Illegal();
  // A count of 0 moves nothing and leaves the position.
  if (count == 0) return Outcome::Good();

  auto readRecord = [&](uint64_t object, uint8_t* out, uint32_t n) {
    RecordStore* store = Current().store.get();
    // A record's bytes start after the lengths of all records before it. With no store, or a
    // failed read, the caller gets zeros rather than an error.
    if (!store || !store->Read(BytesBefore(object), out, n)) std::memset(out, 0, n);
  };
  const uint64_t end = ObjectCount();
  if (!fixed) {
    if (position_ >= end) return Outcome::Check(sense::kBlankCheck, 0x00, 0x05, count);
    const TapeObject object = ObjectAt(position_);
    // A filemark is passed, not read, and the whole count is the residue.
    if (object.filemark) {
      ++position_;
      return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, count);
    }
    // Copies only what both the record and the request hold, and the position moves past the
    // record either way.
    const uint32_t n = std::min(object.length, count);
    readRecord(position_, buffer, n);
    ++position_;
    // SILI excuses only a short record. Reading a 4520-byte record with a count of 10240 and no
    // SILI reports 5720 as residue. A longer record always reports ILI with the difference,
    // negative in 32-bit two's complement.
    if (object.length == count || (sili && object.length < count)) return Outcome::Good(n);
    return Outcome::Check(sense::kNoSense | sense::kIli, 0x00, 0x00, count - object.length, n);
  }
  // Stops at the first block that is missing, a filemark or of another length. It reports the
  // blocks not read and the bytes already copied, with the position already past that object.
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t done = uint64_t{i} * blockLength_;
    if (position_ >= end) return Outcome::Check(sense::kBlankCheck, 0x00, 0x05, count - i, done);
    const TapeObject object = ObjectAt(position_);
    ++position_;
    if (object.filemark)
      return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, count - i, done);
    if (object.length != blockLength_)
      return Outcome::Check(sense::kNoSense | sense::kIli, 0x00, 0x00, count - i, done);
    readRecord(position_ - 1, buffer + done, blockLength_);
  }
  return Outcome::Good(bytes);
}

Outcome EmulatedDrive::DoErase() {
  if (!loaded_) return Outcome::NoMedium();
  if (config_.writeProtect) return Outcome::WriteProtected();
  // Everything from the position to the end of the partition goes; the command's own bits are not
  // looked at.
  TruncateAt(position_);
  return Outcome::Good();
}

Outcome EmulatedDrive::DoLoadUnload(const uint8_t* cdb) {
  const bool load = cdb[4] & 0x01;
  if (cdb[4] & 0x04) return Outcome::Illegal();  // no positioning to the end on load
  // Both load and unload return to object 0 of partition 0.
  partition_ = 0;
  position_ = 0;
  // HOLD only keeps the cartridge from being ejected: without LOAD the medium is unloaded
  // (after retensioning, when RETEN asks for it) and the drive is not ready until a LOAD.
  loaded_ = load;
  return Outcome::Good();
}

Outcome EmulatedDrive::DoModeSelect(const uint8_t* cdb, const uint8_t* buffer, uint32_t length,
                                    Direction direction) {
  // Only the SP bit is checked here; the PF bit is not.
  if (cdb[1] & 0x01) return Outcome::Illegal();  // no saved pages
  const uint32_t listLength = cdb[4];
  // The data range must match the parameter list length exactly.
  if (listLength != length || (listLength != 0 && (direction != Direction::ToDevice || !buffer)))
    return Outcome::Illegal();
  if (listLength == 0) return Outcome::Good();
  // A list shorter than the 4-byte header gives a parameter list length error.
  if (listLength < 4) return Outcome::Check(sense::kIllegalRequest, 0x1a, 0x00);
  const uint8_t descriptorLength = buffer[3];
  // The descriptor length must be 0 or 8 and fit in the list; otherwise the reply is invalid field
  // in the parameter list.
  if ((descriptorLength != 0 && descriptorLength != 8) || 4u + descriptorLength > listLength)
    return Outcome::Check(sense::kIllegalRequest, 0x26, 0x00);
  if (descriptorLength == 8) {
    // A density of 0 keeps the current one. The block length is taken as given, so 0 switches to
    // variable-length records. Pages after the descriptor are ignored.
    if (buffer[4] != 0) density_ = buffer[4];
    blockLength_ = Be24(&buffer[9]);
  }
  return Outcome::Good();
}

Outcome EmulatedDrive::DoFormatMedium(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  // Only format field values 0 to 2 are accepted.
  const uint8_t format = cdb[2] & 0x0f;
  if (format > 2) return Outcome::Illegal();
  if (partition_ != 0 || position_ != 0)
    return Outcome::Check(sense::kIllegalRequest, 0x3b, 0x0c);  // not at the beginning
  if (config_.writeProtect) return Outcome::WriteProtected();
  // The default format leaves one partition; the other two partition the medium in two.
  for (Partition& part : partitions_) {
    part.records.TruncateAt(0);
    part.overflowed = false;
    if (part.store) part.store->Truncate(0);
  }
  SetPartitionCount(format == 0 ? 1 : 2);
  return Outcome::Good();
}

}  // namespace reelpipe::emu
