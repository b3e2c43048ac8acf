#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "RunState.h"

namespace reelpipe {

enum class Operand {
  None,
  Required,         // the next argument, through getsize; an error when there is none
  OptionalDecimal,  // the next argument when there is one, read as a decimal number; else 1
  Elements,         // the changer's: numbers into source, then destination (below)
};

// An operand of a changer word, read as a decimal number like the optional ones.
struct ElementOperand {
  const char* name = nullptr;  // null: the word has no such operand
  bool required = true;        // else -1 when there is no next argument
};

// One link of the chain that command-word mode tests an argument against.
struct CommandWord {
  const char* word;
  size_t prefix;  // characters that must match, case ignored
  int32_t code;
  Operand operand;
  const char* missing = nullptr;  // Required: what is printed when no value follows
  ElementOperand source{};        // Elements: into run.source
  ElementOperand destination{};   // Elements: into run.destination
};

// The words in the order they are tried.
std::span<const CommandWord> CommandWords();
// The first word whose prefix the argument starts with, or null.
const CommandWord* MatchCommandWord(const char* argument);

// Refuses, with a message on run.err, a count that does not fit the command field it is sent
// in; true when the chosen command can go out.
bool CheckCount(const RunState& run);

}  // namespace reelpipe
