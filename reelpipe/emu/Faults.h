#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "emu/CommandKinds.h"

namespace reelpipe::emu {

// The task operation that an injected failure makes return nonzero.
enum class FailStep { Cdb, Range, Timeout, Execute };

// Which commands of a kind a fault hits, counted from 1: N, N-M, or N+ (the Nth and every
// later one).
struct CommandRange {
  CommandRange() = default;
  CommandRange(uint64_t n) : first(n), last(n) {}  // NOLINT: one command is the common case
  CommandRange(uint64_t from, uint64_t to) : first(from), last(to) {}

  uint64_t first = 0;
  uint64_t last = 0;
  bool Contains(uint64_t n) const { return n >= first && n <= last; }
};

// The commands in range end in CHECK CONDITION with this sense.
struct CheckFault {
  CommandKind kind;
  CommandRange range;
  uint8_t key;
  uint8_t asc;
  uint8_t ascq;
};

// A step of the commands in range returns a nonzero result.
struct FailFault {
  CommandKind kind;
  CommandRange range;
  FailStep step;
};

// The commands in range are not carried out and end with this task status, without sense data.
struct StatusFault {
  CommandKind kind;
  CommandRange range;
  uint8_t status;
};

// Decimal, or hexadecimal after 0x; the whole text must be the number.
bool ParseNumber(std::string_view text, uint64_t& value);
// N, N-M or N+, each number from 1 and M not below N.
std::optional<CommandRange> ParseCommandRange(std::string_view text);
// KIND:N:KEY:ASC:ASCQ
std::optional<CheckFault> ParseCheckFault(std::string_view text);
// KIND:N:STEP, STEP one of cdb, range, timeout, execute
std::optional<FailFault> ParseFailFault(std::string_view text);
// KIND:N:STATUS
std::optional<StatusFault> ParseStatusFault(std::string_view text);

// Counts the commands by kind and says which fault, if any, hits the current one.
class FaultInjector {
 public:
  FaultInjector(std::vector<CheckFault> checks, std::vector<FailFault> fails,
                std::vector<StatusFault> statuses)
      : checks_(std::move(checks)),
        fails_(std::move(fails)),
        statuses_(std::move(statuses)),
        counts_(kCommandKinds, 0) {}

  // Each command block set on a task starts a new command.
  void Begin(const uint8_t* cdb, int length);
  // The result a step of the current command returns: 0, or the failure asked for.
  int StepResult(FailStep step) const;
  // The CHECK CONDITION asked for the current command, or null.
  const CheckFault* Check() const;
  // The task status asked for the current command, or null.
  const StatusFault* Status() const;

 private:
  std::vector<CheckFault> checks_;
  std::vector<FailFault> fails_;
  std::vector<StatusFault> statuses_;
  std::vector<uint64_t> counts_;  // commands begun, by kind
  CommandKind currentKind_ = CommandKind::Other;
  uint64_t currentNumber_ = 0;
};

}  // namespace reelpipe::emu
