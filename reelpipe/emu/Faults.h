#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "emu/CommandKinds.h"

namespace reelpipe::emu {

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

// Counts the commands by kind and says which fault, if any, hits the current one.
class FaultInjector {
 public:
  FaultInjector(std::vector<CheckFault> checks, std::vector<FailFault> fails)
      : checks_(std::move(checks)), fails_(std::move(fails)), counts_(kCommandKinds, 0) {}

  // Each command block set on a task starts a new command.
  void Begin(const uint8_t* cdb, int length);
  // The result a step of the current command returns: 0, or the failure asked for.
  int StepResult(FailStep step) const;
  // The CHECK CONDITION asked for the current command, or null.
  const CheckFault* Check() const;

 private:
  std::vector<CheckFault> checks_;
  std::vector<FailFault> fails_;
  std::vector<uint64_t> counts_;  // commands begun, by kind
  CommandKind currentKind_ = CommandKind::Other;
  uint64_t currentNumber_ = 0;
};

}  // namespace reelpipe::emu
