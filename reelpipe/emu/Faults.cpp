/*
 * Parses the --check, --fail and --status values and decides which commands an injected fault
 * hits. Each value is split on colons into a command kind name, a range of command numbers and the
 * fault's own fields; numbers are decimal or 0x-hex. FaultInjector counts commands per kind as
 * Begin is called for each command block, and StepResult, Check and Status then match the fault
 * lists against the kind and number of the command last begun, so they must be asked after its
 * Begin.
 */
#include "emu/Faults.h"

#include <charconv>
#include <cstdint>

#include "platform/ResultCodes.h"

namespace reelpipe::emu {
namespace {

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty part, so a
// doubled or trailing colon changes the count or leaves a field that fails to parse.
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

}  // namespace

bool ParseNumber(std::string_view text, uint64_t& value) {
  int base = 10;
  // The size above 2 means a bare "0x" stays base 10, where from_chars stops at the 'x' and the
  // number is rejected.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Sixteen hex digits fill 64 bits; longer text is refused before from_chars, which also refuses
  // a sign, blanks or an overflowing value.
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, v, base);
  // Trailing text such as the "g" of "2g" leaves stop short of end.
  if (error != std::errc() || stop != end) return false;
  value = v;
  return true;
}

std::optional<CommandRange> ParseCommandRange(std::string_view text) {
  CommandRange range;
  // The "+" suffix is tested before the dash, so "3++" fails on "3+" as a number, "-2" fails on
  // its empty first half and "1-2-3" on "2-3".
  if (!text.empty() && text.back() == '+') {
    if (!ParseNumber(text.substr(0, text.size() - 1), range.first)) return std::nullopt;
    range.last = UINT64_MAX;
  } else if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    if (!ParseNumber(text.substr(0, dash), range.first) ||
        !ParseNumber(text.substr(dash + 1), range.last))
      return std::nullopt;
  } else {
    if (!ParseNumber(text, range.first)) return std::nullopt;
    range.last = range.first;
  }
  // Commands are counted from 1, so a zero start can match nothing; "5-4" is refused as an empty
  // range.
  if (range.first == 0 || range.last < range.first) return std::nullopt;
  return range;
}

std::optional<CheckFault> ParseCheckFault(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() != 5) return std::nullopt;
  auto kind = CommandKindFromName(parts[0]);
  auto range = ParseCommandRange(parts[1]);
  if (!kind || !range) return std::nullopt;
  CheckFault fault{*kind, *range, 0, 0, 0};
  // The key must fit four bits, since Outcome::Check puts it in the sense byte whose high bits are
  // FILEMARK, EOM and ILI.
  if (!ParseByte(parts[2], fault.key) || fault.key > 0xf || !ParseByte(parts[3], fault.asc) ||
      !ParseByte(parts[4], fault.ascq))
    return std::nullopt;
  return fault;
}

std::optional<FailFault> ParseFailFault(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() != 3) return std::nullopt;
  auto kind = CommandKindFromName(parts[0]);
  auto range = ParseCommandRange(parts[1]);
  if (!kind || !range) return std::nullopt;
  FailFault fault{*kind, *range, FailStep::Cdb};
  if (parts[2] == "cdb")
    fault.step = FailStep::Cdb;
  else if (parts[2] == "range")
    fault.step = FailStep::Range;
  else if (parts[2] == "timeout")
    fault.step = FailStep::Timeout;
  else if (parts[2] == "execute")
    fault.step = FailStep::Execute;
  else
    return std::nullopt;
  return fault;
}

std::optional<StatusFault> ParseStatusFault(std::string_view text) {
  auto parts = Split(text, ':');
  if (parts.size() != 3) return std::nullopt;
  auto kind = CommandKindFromName(parts[0]);
  auto range = ParseCommandRange(parts[1]);
  if (!kind || !range) return std::nullopt;
  StatusFault fault{*kind, *range, 0};
  if (!ParseByte(parts[2], fault.status)) return std::nullopt;
  return fault;
}

void FaultInjector::Begin(const uint8_t* cdb, int length) {
  // An empty command block counts as Other.
  currentKind_ = length > 0 ? CommandKindOf(cdb[0]) : CommandKind::Other;
  // Pre-incremented, so the first command of a kind is number 1, matching the ranges.
  currentNumber_ = ++counts_[static_cast<size_t>(currentKind_)];
}

// The first matching failure decides; only Execute gives kResultIOError, every other step
// kResultBadArgument.
int FaultInjector::StepResult(FailStep step) const {
  for (const auto& fail : fails_)
    if (fail.kind == currentKind_ && fail.range.Contains(currentNumber_) && fail.step == step)
      return step == FailStep::Execute ? kResultIOError : kResultBadArgument;
  return 0;
}

// Unlike StepResult, the last matching entry wins, since the loop keeps overwriting injected.
const CheckFault* FaultInjector::Check() const {
  const CheckFault* injected = nullptr;
  for (const auto& check : checks_)
    if (check.kind == currentKind_ && check.range.Contains(currentNumber_)) injected = &check;
  return injected;
}

const StatusFault* FaultInjector::Status() const {
  const StatusFault* injected = nullptr;
  for (const auto& status : statuses_)
    if (status.kind == currentKind_ && status.range.Contains(currentNumber_)) injected = &status;
  return injected;
}

}  // namespace reelpipe::emu
