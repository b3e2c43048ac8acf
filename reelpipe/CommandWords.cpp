#include "CommandWords.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace reelpipe {
namespace {

const CommandWord kChain[] = {
    {"rewind", 4, 1, Operand::None},
    {"seod", 4, 10, Operand::None},
    {"setpartition", 7, 31, Operand::Required,
     "Error: setpartition value argument is not optional."},
    {"erase", 2, 2, Operand::None},
    {"lerase", 2, 3, Operand::None},
    {"unltfs", 4, 30, Operand::None},
    {"load", 2, 29, Operand::None},
    {"rewoff", 4, 4, Operand::None},
    {"unload", 5, 4, Operand::None},
    {"tell", 3, 8, Operand::None},
    {"alert", 3, 14, Operand::None},
    {"reten", 3, 13, Operand::None},
    {"setblk", 3, 16, Operand::Required, "Error: setblk size argument is not optional."},
    {"seek", 3, 9, Operand::OptionalDecimal},
    {"fsf", 3, 6, Operand::OptionalDecimal},
    {"bsf", 3, 7, Operand::OptionalDecimal},
    {"wfm", 3, 11, Operand::OptionalDecimal},
    {"header", 3, 28, Operand::None},
    // The media changer's, which the first ones must never shadow nor be shadowed by.
    {"inventory", 3, 18, Operand::None},
    {"mount", 3, 19, Operand::Elements, nullptr, {"slot"}, {"drive"}},
    {"dismount", 4, 20, Operand::Elements, nullptr, {"drive"}, {"slot", false}},
    {"transfer", 3, 21, Operand::Elements, nullptr, {"from slot"}, {"to slot"}},
    {"report", 3, 22, Operand::None},
    {"initialize", 4, 23, Operand::None},
    {"export", 3, 24, Operand::Elements, nullptr, {"slot"}, {"port", false}},
    {"import", 3, 25, Operand::Elements, nullptr, {"slot"}, {"slot", false}},
    {"openport", 4, 26, Operand::None},
};

// What the field of each command that takes a count can carry.
struct CountField {
  int32_t code;
  const char* word;
  int64_t min;
  int64_t max;
};

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

const CountField kCountFields[] = {
    {6, "fsf", -8388608, 8388607},     // SPACE: 24-bit two's complement
    {7, "bsf", -8388607, 8388608},     // the same, spaced backwards
    {9, "seek", 0, 4294967295},        // LOCATE: a 32-bit block address
    {11, "wfm", kInt32Min, 16777215},  // WRITE FILEMARKS: 24 bits; below 1 writes one
    {16, "setblk", 0, 16777215},       // MODE SELECT: a 24-bit block length
    {31, "setpartition", 0, 255},      // LOCATE: an 8-bit partition
};

}  // namespace

std::span<const CommandWord> CommandWords() { return kChain; }

const CommandWord* MatchCommandWord(const char* argument) {
  for (const CommandWord& word : kChain) {
    if (strncasecmp(argument, word.word, word.prefix) == 0) return &word;
  }
  return nullptr;
}

bool CheckCount(const RunState& run) {
  for (const CountField& field : kCountFields) {
    if (field.code != run.command) continue;
    // A decimal operand other than seek's must also fit the 32 bits it is held in.
    const int64_t max = field.code == 9 ? field.max : std::min(field.max, kInt32Max);
    if (run.count >= field.min && run.count <= max) return true;
    std::fprintf(run.err, "%s value %s is out of range: it must be %lld to %lld.\n", field.word,
                 run.countText ? run.countText : "", static_cast<long long>(field.min),
                 static_cast<long long>(max));
    return false;
  }
  return true;
}

}  // namespace reelpipe
