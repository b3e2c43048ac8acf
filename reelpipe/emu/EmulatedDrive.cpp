#include "EmulatedDrive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/ResultCodes.h"

namespace reelpipe::emu {

namespace {

constexpr size_t kKinds = static_cast<size_t>(CommandKind::Other) + 1;

struct KindName {
  CommandKind kind;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {CommandKind::ModeSense, "modesense"},
    {CommandKind::RequestSense, "requestsense"},
    {CommandKind::Write, "write"},
    {CommandKind::Filemark, "filemark"},
    {CommandKind::TestUnitReady, "testunitready"},
    {CommandKind::Inquiry, "inquiry"},
    {CommandKind::ReadPosition, "readposition"},
    {CommandKind::Rewind, "rewind"},
    {CommandKind::Space, "space"},
    {CommandKind::Locate, "locate"},
    {CommandKind::Read, "read"},
    {CommandKind::Erase, "erase"},
    {CommandKind::LoadUnload, "loadunload"},
    {CommandKind::ModeSelect, "modeselect"},
    {CommandKind::FormatMedium, "formatmedium"},
    {CommandKind::LogSense, "logsense"},
    {CommandKind::ReadElementStatus, "readelementstatus"},
    {CommandKind::MoveMedium, "movemedium"},
    {CommandKind::InitializeElementStatus, "initializeelementstatus"},
};

uint32_t Be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | Be24(p + 1); }
void PutBe24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 16);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  PutBe24(p + 1, v);
}

// Space-padded, as INQUIRY carries text fields.
void PutPadded(uint8_t* p, size_t width, const std::string& text) {
  std::memset(p, ' ', width);
  std::memcpy(p, text.data(), std::min(width, text.size()));
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool ParseByte(std::string_view text, uint8_t& value) {
  uint64_t v = 0;
  if (!ParseNumber(text, v) || v > 0xff) return false;
  value = static_cast<uint8_t>(v);
  return true;
}

// The length a command block of this operation code has, by its group.
int CdbLengthOf(uint8_t opcode) {
  switch (opcode >> 5) {
    case 0: return 6;
    case 1:
    case 2: return 10;
    case 4: return 16;
    case 5: return 12;
    default: return 0;
  }
}

}  // namespace

std::optional<CommandKind> CommandKindFromName(std::string_view name) {
  for (const auto& entry : kKindNames)
    if (name == entry.name) return entry.kind;
  return std::nullopt;
}

CommandKind CommandKindOf(uint8_t opcode) {
  switch (opcode) {
    case 0x1a: return CommandKind::ModeSense;
    case 0x03: return CommandKind::RequestSense;
    case 0x0a: return CommandKind::Write;
    case 0x10: return CommandKind::Filemark;
    case 0x00: return CommandKind::TestUnitReady;
    case 0x12: return CommandKind::Inquiry;
    case 0x34: return CommandKind::ReadPosition;
    case 0x01: return CommandKind::Rewind;
    case 0x11: return CommandKind::Space;
    case 0x2b: return CommandKind::Locate;
    case 0x08: return CommandKind::Read;
    case 0x19: return CommandKind::Erase;
    case 0x1b: return CommandKind::LoadUnload;
    case 0x15: return CommandKind::ModeSelect;
    case 0x04: return CommandKind::FormatMedium;
    case 0x4d: return CommandKind::LogSense;
    case 0xb8: return CommandKind::ReadElementStatus;
    case 0xa5: return CommandKind::MoveMedium;
    case 0x07: return CommandKind::InitializeElementStatus;
    default: return CommandKind::Other;
  }
}

bool ParseNumber(std::string_view text, uint64_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    if (v > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  value = v;
  return true;
}

std::optional<CheckFault> ParseCheckFault(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() != 5) return std::nullopt;
  auto kind = CommandKindFromName(parts[0]);
  CheckFault fault{};
  if (!kind || !ParseNumber(parts[1], fault.n) || fault.n == 0) return std::nullopt;
  fault.kind = *kind;
  if (!ParseByte(parts[2], fault.key) || fault.key > 0xf || !ParseByte(parts[3], fault.asc) ||
      !ParseByte(parts[4], fault.ascq))
    return std::nullopt;
  return fault;
}

std::optional<FailFault> ParseFailFault(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() != 3) return std::nullopt;
  auto kind = CommandKindFromName(parts[0]);
  FailFault fault{};
  if (!kind || !ParseNumber(parts[1], fault.n) || fault.n == 0) return std::nullopt;
  fault.kind = *kind;
  if (parts[2] == "cdb") fault.step = FailStep::Cdb;
  else if (parts[2] == "range") fault.step = FailStep::Range;
  else if (parts[2] == "timeout") fault.step = FailStep::Timeout;
  else if (parts[2] == "execute") fault.step = FailStep::Execute;
  else return std::nullopt;
  return fault;
}

// ---- record stores ----

bool MemoryRecordStore::Append(const uint8_t* data, size_t length) {
  bytes_.insert(bytes_.end(), data, data + length);
  return true;
}

bool MemoryRecordStore::Truncate(uint64_t size) {
  if (size < bytes_.size()) bytes_.resize(size);
  return true;
}

bool MemoryRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  std::memcpy(data, bytes_.data() + offset, length);
  return true;
}

FileRecordStore::FileRecordStore(std::string path) : path_(std::move(path)) {
  file_.open(path_, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
}

bool FileRecordStore::Append(const uint8_t* data, size_t length) {
  if (!file_) return false;
  file_.seekp(static_cast<std::streamoff>(size_));
  file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  if (!file_) return false;
  size_ += length;
  return true;
}

bool FileRecordStore::Truncate(uint64_t size) {
  if (!file_ || size >= size_) return static_cast<bool>(file_);
  file_.flush();
  std::error_code error;
  std::filesystem::resize_file(path_, size, error);
  if (error) return false;
  size_ = size;
  return true;
}

bool FileRecordStore::Read(uint64_t offset, uint8_t* data, size_t length) {
  if (!file_ || offset > size_ || length > size_ - offset) return false;
  file_.flush();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
  return static_cast<bool>(file_);
}

// ---- the drive ----

struct EmulatedDrive::Outcome {
  uint32_t status = 0;
  SenseData sense{};
  uint64_t transferred = 0;

  static Outcome Good(uint64_t transferred = 0) {
    Outcome o;
    o.transferred = transferred;
    return o;
  }
  // Fixed-format sense; flags carry FILEMARK, EOM and ILI. With a residue the INFORMATION
  // field is valid.
  static Outcome Check(uint8_t flagsAndKey, uint8_t asc, uint8_t ascq,
                       std::optional<uint32_t> information = std::nullopt,
                       uint64_t transferred = 0) {
    Outcome o;
    o.status = kCheckCondition;
    o.transferred = transferred;
    o.sense[0] = information ? 0xf0 : 0x70;
    o.sense[2] = flagsAndKey;
    if (information) PutBe32(&o.sense[3], *information);
    o.sense[7] = 10;
    o.sense[12] = asc;
    o.sense[13] = ascq;
    return o;
  }
  static Outcome Illegal() { return Check(sense::kIllegalRequest, 0x24, 0x00); }
  static Outcome NoMedium() { return Check(sense::kNotReady, 0x3a, 0x00); }
  static Outcome WriteProtected() { return Check(sense::kDataProtect, 0x27, 0x00); }
};

EmulatedDrive::EmulatedDrive(DriveConfig config)
    : config_(std::move(config)),
      blockLength_(config_.blockLength & 0xffffff),
      density_(config_.density),
      counts_(kKinds, 0) {
  alerts_.assign(65, false);
  for (int flag : config_.tapeAlerts)
    if (flag >= 1 && flag <= 64) alerts_[static_cast<size_t>(flag)] = true;
  const ChangerConfig& changer = config_.changer;
  if (!changer.present) return;
  elements_.push_back({1, changer.transport, false, {}, 0});
  auto add = [&](uint8_t type, uint16_t first, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
      elements_.push_back({type, static_cast<uint16_t>(first + i), false, {}, 0});
  };
  add(2, changer.firstSlot, changer.slots);
  add(3, changer.firstPort, changer.ports);
  add(4, changer.firstDrive, changer.drives);
  std::sort(elements_.begin(), elements_.end(),
            [](const Element& a, const Element& b) { return a.address < b.address; });
  for (const auto& tape : changer.tapes) {
    if (Element* element = FindElement(tape.element); element != nullptr && element->type != 1) {
      element->full = true;
      element->tag = tape.tag;
      element->source = element->type == 2 ? element->address : 0;
    }
  }
}

EmulatedDrive::Element* EmulatedDrive::FindElement(uint16_t address) {
  auto it = std::lower_bound(elements_.begin(), elements_.end(), address,
                             [](const Element& e, uint16_t a) { return e.address < a; });
  return it != elements_.end() && it->address == address ? &*it : nullptr;
}

std::optional<std::string> EmulatedDrive::TapeIn(uint16_t address) const {
  for (const Element& element : elements_)
    if (element.address == address && element.full) return element.tag;
  return std::nullopt;
}

int EmulatedDrive::BeginCommand(const uint8_t* cdb, int length) {
  currentKind_ = length > 0 ? CommandKindOf(cdb[0]) : CommandKind::Other;
  currentNumber_ = ++counts_[static_cast<size_t>(currentKind_)];
  return StepResult(FailStep::Cdb);
}

int EmulatedDrive::StepResult(FailStep step) const {
  for (const auto& fail : config_.fails)
    if (fail.kind == currentKind_ && fail.n == currentNumber_ && fail.step == step)
      return step == FailStep::Execute ? kResultIOError : kResultBadArgument;
  return 0;
}

uint64_t EmulatedDrive::CommandCount(CommandKind kind) const {
  return counts_[static_cast<size_t>(kind)];
}

void EmulatedDrive::Execute(const uint8_t* cdb, int cdbLength, uint8_t* buffer, uint32_t length,
                            Direction direction, uint32_t timeout, SenseData& senseOut,
                            uint32_t& status, uint64_t& transferred) {
  lastTimeout_ = timeout;
  const CheckFault* injected = nullptr;
  for (const auto& check : config_.checks)
    if (check.kind == currentKind_ && check.n == currentNumber_) injected = &check;

  Outcome outcome;
  // NO SENSE and RECOVERED ERROR report a command that was carried out; any other key one
  // that was refused.
  bool run = injected == nullptr || injected->key <= 1;
  if (run) {
    if (cdbLength < 1 || CdbLengthOf(cdb[0]) != cdbLength) {
      outcome = Outcome::Illegal();
    } else {
      switch (cdb[0]) {
        case 0x1a: outcome = DoModeSense(cdb, buffer, length, direction); break;
        case 0x03: outcome = DoRequestSense(cdb, buffer, length, direction); break;
        case 0x12: outcome = DoInquiry(cdb, buffer, length, direction); break;
        case 0x0a: outcome = DoWrite(cdb, buffer, length, direction); break;
        case 0x10: outcome = DoWriteFilemarks(cdb); break;
        case 0x00: outcome = DoTestUnitReady(); break;
        case 0x01: outcome = DoRewind(); break;
        case 0x34: outcome = DoReadPosition(cdb, buffer, length, direction); break;
        case 0x11: outcome = DoSpace(cdb); break;
        case 0x2b: outcome = DoLocate(cdb); break;
        case 0x08: outcome = DoRead(cdb, buffer, length, direction); break;
        case 0x19: outcome = DoErase(); break;
        case 0x1b: outcome = DoLoadUnload(cdb); break;
        case 0x15: outcome = DoModeSelect(cdb, buffer, length, direction); break;
        case 0x04: outcome = DoFormatMedium(); break;
        case 0x4d: outcome = DoLogSense(cdb, buffer, length, direction); break;
        case 0xb8:
        case 0xa5:
        case 0x07:
          if (!config_.changer.present) {
            outcome = Outcome::Check(sense::kIllegalRequest, 0x20, 0x00);
          } else if (cdb[0] == 0xb8) {
            outcome = DoReadElementStatus(cdb, buffer, length, direction);
          } else if (cdb[0] == 0xa5) {
            outcome = DoMoveMedium(cdb);
          } else {
            outcome = Outcome::Good();   // the inventory is always known
          }
          break;
        default:
          outcome = Outcome::Check(sense::kIllegalRequest, 0x20, 0x00);   // invalid opcode
          break;
      }
    }
  }
  if (injected) {
    Outcome forced = Outcome::Check(injected->key, injected->asc, injected->ascq);
    forced.transferred = run ? outcome.transferred : 0;
    outcome = forced;
  }

  senseOut = outcome.sense;
  status = outcome.status;
  transferred = outcome.transferred;

  if (trace_) {
    char hex[4];
    for (int i = 0; i < cdbLength; ++i) {
      std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", cdb[i]);
      *trace_ << hex;
    }
    *trace_ << " | " << length << '\n';
  }
}

// ---- the tape ----

uint64_t EmulatedDrive::ObjectCount() const {
  return runs_.empty() ? 0 : runs_.back().firstObject + runs_.back().count;
}

size_t EmulatedDrive::RunIndexOf(uint64_t object) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), object,
                             [](uint64_t o, const Run& run) { return o < run.firstObject; });
  return static_cast<size_t>(it - runs_.begin()) - 1;
}

TapeObject EmulatedDrive::ObjectAt(uint64_t index) const {
  const Run& run = runs_[RunIndexOf(index)];
  return {run.filemark, run.length};
}

uint64_t EmulatedDrive::BytesBefore(uint64_t index) const {
  if (index >= ObjectCount()) {
    if (runs_.empty()) return 0;
    const Run& last = runs_.back();
    return last.firstByte + last.count * last.length;
  }
  const Run& run = runs_[RunIndexOf(index)];
  return run.firstByte + (index - run.firstObject) * run.length;
}

void EmulatedDrive::TruncateAt(uint64_t object) {
  if (object >= ObjectCount()) return;
  const uint64_t bytes = BytesBefore(object);
  size_t i = RunIndexOf(object);
  if (runs_[i].firstObject == object) {
    runs_.resize(i);
  } else {
    runs_[i].count = object - runs_[i].firstObject;
    runs_.resize(i + 1);
  }
  if (store_) store_->Truncate(bytes);
}

void EmulatedDrive::AppendObjects(bool filemark, uint32_t length, uint64_t count) {
  if (count == 0) return;
  if (!runs_.empty() && runs_.back().filemark == filemark && runs_.back().length == length) {
    runs_.back().count += count;
    return;
  }
  runs_.push_back({filemark, length, count, ObjectCount(), BytesBefore(ObjectCount())});
}

bool EmulatedDrive::PastEarlyWarning() const {
  return config_.earlyWarning != 0 && BytesBefore(position_) > config_.earlyWarning;
}

bool EmulatedDrive::AtEndOfMedium() const {
  return PastEarlyWarning() ||
         (config_.capacity != 0 && BytesBefore(position_) >= config_.capacity);
}

void EmulatedDrive::WriteListing(std::ostream& out) const {
  for (const Run& run : runs_) {
    const std::string line =
        run.filemark ? std::string("filemark\n") : "record " + std::to_string(run.length) + "\n";
    for (uint64_t i = 0; i < run.count; ++i) out << line;
  }
}

// ---- commands ----

namespace {

// Copies what the device has to send into the data range, as far as the allocation length
// and the range allow.
uint64_t SendData(const uint8_t* data, size_t available, uint32_t allocation, uint8_t* buffer,
                  uint32_t length, Direction direction) {
  if (direction != Direction::FromDevice || buffer == nullptr) return 0;
  size_t n = std::min<size_t>({available, allocation, length});
  std::memcpy(buffer, data, n);
  return n;
}

}  // namespace

EmulatedDrive::Outcome EmulatedDrive::DoModeSense(const uint8_t* cdb, uint8_t* buffer,
                                                  uint32_t length, Direction direction) {
  const bool noDescriptor = cdb[1] & 0x08;
  const uint8_t control = cdb[2] >> 6;
  const uint8_t page = cdb[2] & 0x3f;
  if (control == 3) return Outcome::Check(sense::kIllegalRequest, 0x39, 0x00);  // no saved values
  const bool changerPage = config_.changer.present && (page == 0x1d || page == 0x3f);
  if (page != 0x0f && page != 0x3f && !changerPage) return Outcome::Illegal();

  std::array<uint8_t, 48> data{};
  size_t n = 4;
  data[1] = 0;                                                   // medium type
  data[2] = static_cast<uint8_t>((config_.writeProtect ? 0x80 : 0) | 0x10);   // buffered mode 1
  if (!noDescriptor) {
    data[3] = 8;
    data[4] = density_;
    PutBe24(&data[9], blockLength_);
    n += 8;
  }
  if (page != 0x1d) {
    // Data compression page: compression possible, not enabled.
    data[n] = 0x0f;
    data[n + 1] = 0x0e;
    data[n + 2] = 0x40;
    data[n + 3] = 0x80;
    n += 16;
  }
  if (changerPage) {
    const ChangerConfig& c = config_.changer;
    data[n] = 0x1d;
    data[n + 1] = 0x12;
    const uint16_t fields[] = {c.transport, 1,       c.firstSlot,  c.slots,
                               c.firstPort, c.ports, c.firstDrive, c.drives};
    for (size_t i = 0; i < 8; ++i) {
      data[n + 2 + 2 * i] = static_cast<uint8_t>(fields[i] >> 8);
      data[n + 3 + 2 * i] = static_cast<uint8_t>(fields[i]);
    }
    n += 20;
  }
  data[0] = static_cast<uint8_t>(n - 1);
  return Outcome::Good(SendData(data.data(), n, cdb[4], buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoRequestSense(const uint8_t* cdb, uint8_t* buffer,
                                                     uint32_t length, Direction direction) {
  std::array<uint8_t, 32> data{};
  data[0] = 0x70;
  data[2] = static_cast<uint8_t>(AtEndOfMedium() ? sense::kEom : 0);
  data[7] = static_cast<uint8_t>(data.size() - 8);
  if (loaded_ && position_ == 0) data[19] |= 0x01;          // at the beginning of the medium
  if (loaded_ && config_.writeProtect) data[20] |= 0x10;
  if (!loaded_) {
    data[2] = sense::kNotReady;
    data[12] = 0x3a;
  }
  return Outcome::Good(SendData(data.data(), data.size(), cdb[4], buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoInquiry(const uint8_t* cdb, uint8_t* buffer,
                                                uint32_t length, Direction direction) {
  const uint32_t allocation = (uint32_t{cdb[3]} << 8) | cdb[4];
  std::vector<uint8_t> data;
  if (!(cdb[1] & 0x01)) {
    if (cdb[2] != 0) return Outcome::Illegal();
    data.assign(36, 0);
    data[0] = 0x01;   // sequential-access device
    data[1] = 0x80;   // removable medium
    data[2] = 0x05;
    data[3] = 0x02;
    data[4] = 31;
    PutPadded(&data[8], 8, config_.identity.vendor);
    PutPadded(&data[16], 16, config_.identity.product);
    PutPadded(&data[32], 4, config_.identity.revision);
  } else if (cdb[2] == 0x00) {
    data = {0x01, 0x00, 0x00, 0x02, 0x00, 0x80};
  } else if (cdb[2] == 0x80) {
    const std::string& serial = config_.serial;
    data = {0x01, 0x80, 0x00, static_cast<uint8_t>(std::min<size_t>(serial.size(), 251))};
    data.insert(data.end(), serial.begin(), serial.begin() + data[3]);
  } else {
    return Outcome::Illegal();
  }
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoWrite(const uint8_t* cdb, const uint8_t* buffer,
                                              uint32_t length, Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  const bool fixed = cdb[1] & 0x01;
  const uint32_t count = Be24(&cdb[2]);
  if (cdb[1] & 0xfe) return Outcome::Illegal();
  if (fixed && blockLength_ == 0) return Outcome::Illegal();
  const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
  // The data range must hold exactly what the command block asks to move.
  if (bytes != length || (bytes != 0 && (direction != Direction::ToDevice || buffer == nullptr)))
    return Outcome::Illegal();
  if (config_.writeProtect) return Outcome::WriteProtected();
  if (count == 0) return Outcome::Good();

  TruncateAt(position_);   // what lay beyond the written record is gone
  const uint64_t used = BytesBefore(position_);
  const uint32_t recordLength = fixed ? blockLength_ : count;
  const uint64_t records = fixed ? count : 1;
  uint64_t fit = records;
  const bool overflow = config_.capacity != 0 && used + bytes > config_.capacity;
  if (overflow) fit = config_.capacity > used ? (config_.capacity - used) / recordLength : 0;
  if (!fixed && overflow) fit = 0;

  const uint64_t written = fit * recordLength;
  if (written != 0) {
    if (store_ && !store_->Append(buffer, written)) {
      store_->Truncate(used);
      return Outcome::Check(sense::kMediumError, 0x0c, 0x00);
    }
    AppendObjects(false, recordLength, fit);
    position_ += fit;
  }
  if (overflow) {
    const uint32_t residue = static_cast<uint32_t>(fixed ? records - fit : count);
    return Outcome::Check(sense::kVolumeOverflow | sense::kEom, 0x00, 0x02, residue, written);
  }
  if (PastEarlyWarning()) return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x02, 0, written);
  return Outcome::Good(written);
}

EmulatedDrive::Outcome EmulatedDrive::DoWriteFilemarks(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  if (cdb[1] & 0xfe) return Outcome::Illegal();   // setmarks are not supported
  if (config_.writeProtect) return Outcome::WriteProtected();
  const uint32_t count = Be24(&cdb[2]);
  if (count == 0) return Outcome::Good();   // only flushes the buffer
  TruncateAt(position_);
  AppendObjects(true, 0, count);
  position_ += count;
  if (PastEarlyWarning()) return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x02, 0);
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoTestUnitReady() {
  return loaded_ ? Outcome::Good() : Outcome::NoMedium();
}

EmulatedDrive::Outcome EmulatedDrive::DoRewind() {
  if (!loaded_) return Outcome::NoMedium();
  position_ = 0;
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoReadPosition(const uint8_t* cdb, uint8_t* buffer,
                                                     uint32_t length, Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  if ((cdb[1] & 0x1f) > 1) return Outcome::Illegal();   // only the short form
  std::array<uint8_t, 20> data{};
  data[0] = static_cast<uint8_t>((position_ == 0 ? 0x80 : 0) | (AtEndOfMedium() ? 0x40 : 0));
  PutBe32(&data[4], static_cast<uint32_t>(position_));
  PutBe32(&data[8], static_cast<uint32_t>(position_));
  return Outcome::Good(SendData(data.data(), data.size(), 20, buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoSpace(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  const uint8_t code = cdb[1] & 0x07;
  int32_t count = static_cast<int32_t>(Be24(&cdb[2]) << 8) >> 8;   // 24-bit two's complement
  const uint64_t end = ObjectCount();
  if (code == 3) {
    position_ = end;
    return Outcome::Good();
  }
  if (code != 0 && code != 1) return Outcome::Illegal();
  const bool overFilemarks = code == 1;
  uint32_t left = static_cast<uint32_t>(count < 0 ? -static_cast<int64_t>(count) : count);

  if (count > 0) {
    while (left > 0) {
      if (position_ >= end) return Outcome::Check(sense::kBlankCheck, 0x00, 0x05, left);
      const Run& run = runs_[RunIndexOf(position_)];
      const uint64_t inRun = run.firstObject + run.count - position_;
      if (run.filemark) {
        const uint64_t step = overFilemarks ? std::min<uint64_t>(inRun, left) : 1;
        position_ += step;
        if (!overFilemarks)
          return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, left);
        left -= static_cast<uint32_t>(step);
      } else {
        const uint64_t step = overFilemarks ? inRun : std::min<uint64_t>(inRun, left);
        position_ += step;
        if (!overFilemarks) left -= static_cast<uint32_t>(step);
      }
    }
  } else {
    while (left > 0) {
      if (position_ == 0)
        return Outcome::Check(sense::kNoSense | sense::kEom, 0x00, 0x04, left);
      const Run& run = runs_[RunIndexOf(position_ - 1)];
      const uint64_t inRun = position_ - run.firstObject;
      if (run.filemark) {
        if (!overFilemarks) {
          --position_;   // crossed to the side towards the beginning
          return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, left);
        }
        const uint64_t step = std::min<uint64_t>(inRun, left);
        position_ -= step;   // ends on the side of the filemark towards the beginning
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

EmulatedDrive::Outcome EmulatedDrive::DoLocate(const uint8_t* cdb) {
  if (!loaded_) return Outcome::NoMedium();
  const bool changePartition = cdb[1] & 0x02;
  if (changePartition && cdb[8] != 0) return Outcome::Illegal();   // one partition only
  const uint64_t target = Be32(&cdb[3]);
  const uint64_t end = ObjectCount();
  if (target > end) {
    position_ = end;
    return Outcome::Check(sense::kBlankCheck, 0x00, 0x05);
  }
  position_ = target;
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoRead(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                             Direction direction) {
  if (!loaded_) return Outcome::NoMedium();
  const bool fixed = cdb[1] & 0x01;
  const bool sili = cdb[1] & 0x02;
  const uint32_t count = Be24(&cdb[2]);
  if ((cdb[1] & 0xfc) || (fixed && sili) || (fixed && blockLength_ == 0))
    return Outcome::Illegal();
  const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
  // A range larger than the request is fine; one too small cannot take the data.
  if (bytes > length || (bytes != 0 && (direction != Direction::FromDevice || buffer == nullptr)))
    return Outcome::Illegal();
  if (count == 0) return Outcome::Good();

  auto readRecord = [&](uint64_t object, uint8_t* out, uint32_t n) {
    if (!store_ || !store_->Read(BytesBefore(object), out, n)) std::memset(out, 0, n);
  };
  const uint64_t end = ObjectCount();
  if (!fixed) {
    if (position_ >= end) return Outcome::Check(sense::kBlankCheck, 0x00, 0x05, count);
    const TapeObject object = ObjectAt(position_);
    if (object.filemark) {
      ++position_;
      return Outcome::Check(sense::kNoSense | sense::kFilemark, 0x00, 0x01, count);
    }
    const uint32_t n = std::min(object.length, count);
    readRecord(position_, buffer, n);
    ++position_;
    if (object.length == count || (sili && object.length < count)) return Outcome::Good(n);
    return Outcome::Check(sense::kNoSense | sense::kIli, 0x00, 0x00, count - object.length, n);
  }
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

EmulatedDrive::Outcome EmulatedDrive::DoErase() {
  if (!loaded_) return Outcome::NoMedium();
  if (config_.writeProtect) return Outcome::WriteProtected();
  TruncateAt(position_);
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoLoadUnload(const uint8_t* cdb) {
  const bool load = cdb[4] & 0x01;
  const bool hold = cdb[4] & 0x08;
  if (cdb[4] & 0x04) return Outcome::Illegal();   // no positioning to the end on load
  if (load) {
    loaded_ = true;
    position_ = 0;
    return Outcome::Good();
  }
  if (!loaded_) return Outcome::NoMedium();
  position_ = 0;
  if (!hold) loaded_ = false;
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoModeSelect(const uint8_t* cdb, const uint8_t* buffer,
                                                   uint32_t length, Direction direction) {
  if (cdb[1] & 0x01) return Outcome::Illegal();   // no saved pages
  const uint32_t listLength = cdb[4];
  if (listLength != length || (listLength != 0 && (direction != Direction::ToDevice || !buffer)))
    return Outcome::Illegal();
  if (listLength == 0) return Outcome::Good();
  if (listLength < 4) return Outcome::Check(sense::kIllegalRequest, 0x1a, 0x00);
  const uint8_t descriptorLength = buffer[3];
  if ((descriptorLength != 0 && descriptorLength != 8) || 4u + descriptorLength > listLength)
    return Outcome::Check(sense::kIllegalRequest, 0x26, 0x00);
  if (descriptorLength == 8) {
    if (buffer[4] != 0) density_ = buffer[4];
    blockLength_ = Be24(&buffer[9]);
  }
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoFormatMedium() {
  if (!loaded_) return Outcome::NoMedium();
  if (config_.writeProtect) return Outcome::WriteProtected();
  TruncateAt(0);
  position_ = 0;
  return Outcome::Good();
}

EmulatedDrive::Outcome EmulatedDrive::DoLogSense(const uint8_t* cdb, uint8_t* buffer,
                                                 uint32_t length, Direction direction) {
  if (cdb[1] & 0x03) return Outcome::Illegal();   // no saving, no parameter changes
  const uint8_t page = cdb[2] & 0x3f;
  const uint32_t allocation = (uint32_t{cdb[7]} << 8) | cdb[8];
  std::vector<uint8_t> data;
  if (page == 0x00) {
    data = {0x00, 0x00, 0x00, 0x02, 0x00, 0x2e};
  } else if (page == 0x2e) {
    data.assign(4 + 64 * 5, 0);
    data[0] = 0x2e;
    data[2] = 0x01;
    data[3] = 0x40;   // 320 bytes of parameters
    for (int flag = 1; flag <= 64; ++flag) {
      uint8_t* p = &data[4 + 5 * static_cast<size_t>(flag - 1)];
      p[1] = static_cast<uint8_t>(flag);
      p[2] = 0x03;
      p[3] = 1;
      p[4] = alerts_[static_cast<size_t>(flag)] ? 1 : 0;
    }
    std::fill(alerts_.begin(), alerts_.end(), false);   // reading the flags clears them
  } else {
    return Outcome::Illegal();
  }
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoReadElementStatus(const uint8_t* cdb, uint8_t* buffer,
                                                          uint32_t length, Direction direction) {
  const bool volumeTags = cdb[1] & 0x10;
  const uint8_t type = cdb[1] & 0x0f;
  const uint16_t start = static_cast<uint16_t>((cdb[2] << 8) | cdb[3]);
  const uint16_t count = static_cast<uint16_t>((cdb[4] << 8) | cdb[5]);
  const uint32_t allocation = Be24(&cdb[7]);
  if (type > 4) return Outcome::Illegal();
  if (FindElement(start) == nullptr) return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);

  const size_t descriptorLength = volumeTags ? 12 + 36 : 12;
  std::vector<uint8_t> data(8, 0);
  uint16_t reported = 0;
  uint16_t firstReported = 0;
  for (uint8_t pageType = 1; pageType <= 4; ++pageType) {
    if (type != 0 && type != pageType) continue;
    const size_t pageStart = data.size();
    for (const Element& element : elements_) {
      if (element.type != pageType || element.address < start || reported == count) continue;
      if (data.size() == pageStart) data.resize(pageStart + 8, 0);
      if (reported++ == 0) firstReported = element.address;
      const size_t at = data.size();
      data.resize(at + descriptorLength, 0);
      uint8_t* d = &data[at];
      d[0] = static_cast<uint8_t>(element.address >> 8);
      d[1] = static_cast<uint8_t>(element.address);
      d[2] = static_cast<uint8_t>((element.full ? 0x01 : 0) | (pageType != 1 ? 0x08 : 0) |
                                  (pageType == 3 ? 0x32 : 0));   // I/E: import, in and out enabled
      if (element.full && element.source != 0) {
        d[9] = 0x80;
        d[10] = static_cast<uint8_t>(element.source >> 8);
        d[11] = static_cast<uint8_t>(element.source);
      }
      if (volumeTags && element.full && !element.tag.empty()) PutPadded(d + 12, 32, element.tag);
    }
    if (data.size() == pageStart) continue;
    uint8_t* page = &data[pageStart];
    page[0] = pageType;
    page[1] = volumeTags ? 0x80 : 0;
    page[2] = static_cast<uint8_t>(descriptorLength >> 8);
    page[3] = static_cast<uint8_t>(descriptorLength);
    PutBe24(&page[5], static_cast<uint32_t>(data.size() - pageStart - 8));
  }
  if (reported == 0) return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  data[0] = static_cast<uint8_t>(firstReported >> 8);
  data[1] = static_cast<uint8_t>(firstReported);
  data[2] = static_cast<uint8_t>(reported >> 8);
  data[3] = static_cast<uint8_t>(reported);
  PutBe24(&data[5], static_cast<uint32_t>(data.size() - 8));
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

EmulatedDrive::Outcome EmulatedDrive::DoMoveMedium(const uint8_t* cdb) {
  const uint16_t transport = static_cast<uint16_t>((cdb[2] << 8) | cdb[3]);
  const uint16_t from = static_cast<uint16_t>((cdb[4] << 8) | cdb[5]);
  const uint16_t to = static_cast<uint16_t>((cdb[6] << 8) | cdb[7]);
  if (transport != 0 && transport != config_.changer.transport)
    return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  Element* source = FindElement(from);
  Element* destination = FindElement(to);
  if (source == nullptr || destination == nullptr || source->type == 1 || destination->type == 1)
    return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  // The control byte's vendor bits lock (80h) or unlock (40h) the import/export port.
  const uint8_t lock = cdb[11] & 0xc0;
  if (lock != 0 && from == to && source->type == 3) {
    portLocked_ = lock == 0x80;
    return Outcome::Good();
  }
  if (cdb[10] & 0x01) return Outcome::Illegal();   // cartridges have one side
  if (!source->full) return Outcome::Check(sense::kIllegalRequest, 0x3b, 0x0e);
  if (from == to) return Outcome::Good();
  if (destination->full) return Outcome::Check(sense::kIllegalRequest, 0x3b, 0x0d);
  if (portLocked_ && (source->type == 3 || destination->type == 3))
    return Outcome::Check(sense::kNotReady, 0x04, 0x00);
  destination->full = true;
  destination->tag = std::move(source->tag);
  destination->source = source->type == 2 ? source->address : source->source;
  source->full = false;
  source->tag.clear();
  source->source = 0;
  return Outcome::Good();
}

}  // namespace reelpipe::emu
