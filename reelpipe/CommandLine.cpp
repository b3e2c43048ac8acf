/*
 * Reads the program's arguments into RunState and provides the size parsers behind them.
 * ReadArguments walks argv once, left to right. The help, device and version flags are checked
 * first, then the inquiry, display and status keywords. Anything else goes by run.mttype: to the
 * command-word table when it is 0, or to writer mode otherwise. Flags that end the run throw
 * FatalExit, with 0 after help or version text and 2 for a missing value.
 */
#include "CommandLine.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "CommandWords.h"
#include "FatalExit.h"

namespace reelpipe {
namespace {

bool PrefixIgnoringCase(const char* argument, const char* keyword, size_t n) {
  return strncasecmp(argument, keyword, n) == 0;
}

bool PrefixExact(const char* argument, const char* keyword, size_t n) {
  return std::strncmp(argument, keyword, n) == 0;
}

// What a size's k, m or g suffix multiplies it by; 1 for anything else.
uint32_t SuffixMultiplier(char suffix) {
  switch (std::tolower(static_cast<unsigned char>(suffix))) {
    case 'k':
      return 1024;
    case 'm':
      return 1048576;
    case 'g':
      return 1073741824;
    default:
      return 1;
  }
}

// A decimal number from the start of the text, held to 32 bits; nullopt when there is none.
// A saturated value lies beyond every element, so the moves refuse it.
std::optional<int32_t> DecimalOperand(const char* text) {
  char* end = nullptr;
  // Only base 10 is read, unlike sizes, so 010 is ten. Clamping turns 1000000000000 into
  // INT32_MAX.
  const long long number = std::strtoll(text, &end, 10);
  if (end == text) return std::nullopt;
  return static_cast<int32_t>(std::clamp<long long>(number, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void ReadElementOperand(RunState& run, int argc, char** argv, int& i, const CommandWord& word,
                        const ElementOperand& operand, int32_t& into) {
  if (operand.name == nullptr) return;
  // A missing optional operand becomes -1. A missing required one ends the run with status 2.
  if (i + 1 >= argc) {
    if (!operand.required) {
      into = -1;
      return;
    }
    std::fprintf(run.out, "Error: %s %s argument is not optional.\n", word.word, operand.name);
    std::fflush(run.out);
    throw FatalExit{2};
  }
  // Consumed whatever it looks like; without a number the value stays as it was.
  if (std::optional<int32_t> number = DecimalOperand(argv[++i])) into = *number;
}

// A command word and its operand, in place of writer mode's block size.
void ReadCommandWord(RunState& run, int argc, char** argv, int& i) {
  const CommandWord* word = MatchCommandWord(argv[i]);
  if (word == nullptr) {
    run.command = 255;
    return;
  }
  run.command = word->code;
  switch (word->operand) {
    case Operand::None:
      break;
    case Operand::Required:
      if (i + 1 >= argc) {
        std::fprintf(run.out, "%s\n", word->missing);
        std::fflush(run.out);
        throw FatalExit{2};
      }
      run.countText = argv[++i];
      run.count = SizeValue(run.countText);
      break;
    case Operand::OptionalDecimal: {
      if (i + 1 >= argc) {
        run.count = 1;
        run.countText = nullptr;
        break;
      }
      const char* text = argv[++i];
      char* end = nullptr;
      long long number = std::strtoll(text, &end, 10);
      if (end == text) break;  // no number: the count stays as it was
      run.count = number;      // saturated when it overflows, and refused before it is sent
      run.countText = text;
      break;
    }
    case Operand::Elements:
      // Source is read before destination. Each takes the next argument only when the word
      // declares that operand, so a word with one operand consumes one argument.
      ReadElementOperand(run, argc, argv, i, *word, word->source, run.source);
      ReadElementOperand(run, argc, argv, i, *word, word->destination, run.destination);
      break;
  }
}

}  // namespace

void Usage(const RunState& run) {
  std::fputs("reelpipe [-V] [-v] [-f dev] [-b blocksize]\n", run.out);
  std::fprintf(run.out, "Version %d.%d\n", kReleaseMajor, kReleaseMinor);
  std::fputs("  Allows non-tape aware programs to write tapes.\n", run.out);
  std::fputs("  default tape device is ntape0, default blocksize is 10k (tar default)\n", run.out);
  std::fputs("  The blocksize of the application and reelpipe MUST match.\n", run.out);
  std::fputs("  example: zev -cvb 128k -f - /Applications | reelpipe -f ntape0 -b 131072\n",
             run.out);
  std::fputs("           tar -cvf - /Applications | reelpipe -f ntape0\n", run.out);
  std::fputs("  -b     - I/O buffer size full value, or k, m, or g\n", run.out);
  std::fputs("           for 1024 byte multipliers.\n", run.out);
  std::fprintf(run.out, "  -f dev - device to access - (%s is default)\n", run.device);
  std::fputs("  -v     - additional verbosity while working\n", run.out);
  std::fputs("  -V     - version and copyright information\n", run.out);
}

void Version(const RunState& run, const char* name) {
  std::fprintf(run.out, "%s for Apple's OS X - release %d.%d\n", name, kReleaseMajor,
               kReleaseMinor);
  std::fputs("Copyright (c) the reelpipe authors.\n", run.out);
}

int32_t getsize(const char* text) {
  char* end = nullptr;
  long number = std::strtol(text, &end, 0);
  // The product is taken in uint32_t, so overflow wraps without undefined behaviour before the
  // cast back: 2g gives 0x80000000, read as INT32_MIN, and 4g wraps to 0. Base 0 accepts 0x and a
  // leading 0, so 0x10k is 16384 and 010 is 8. For 1.5m the suffix check sees '.', so the result
  // is 1.
  return static_cast<int32_t>(static_cast<uint32_t>(number) * SuffixMultiplier(*end));
}

int64_t SizeValue(const char* text) {
  char* end = nullptr;
  // strtoll sets errno only on failure, so errno is cleared first to tell a fresh ERANGE from a
  // stale one.
  errno = 0;
  long long number = std::strtoll(text, &end, 0);
  const bool overflow = errno == ERANGE;
  int64_t value = 0;
  if (overflow || __builtin_mul_overflow(static_cast<int64_t>(number),
                                         static_cast<int64_t>(SuffixMultiplier(*end)), &value))
    return number < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return value;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void ReadArguments(RunState& run, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Keywords match a fixed-length prefix. -h matches two letters in any case, so -help and -hx
    // also print usage. inquiry needs three letters and display four, so "in" and "dis" match
    // neither.
    if (PrefixIgnoringCase(argument, "-h", 2)) {
      Usage(run);
      throw FatalExit{0};
    } else if (PrefixIgnoringCase(argument, "-f", 2)) {
      if (i + 1 >= argc) {
        std::fputs("-f requires device argument (ntape0, ntape1, ...)\n", run.out);
        throw FatalExit{2};
      }
      run.device = argv[++i];
    } else if (PrefixExact(argument, "-V", 2)) {
      Version(run, BaseName(argv[0]));
      throw FatalExit{0};
    } else if (PrefixExact(argument, "-v", 2)) {
      run.verbose = true;
    } else if (PrefixIgnoringCase(argument, "inquiry", 3)) {
      run.command = 5;
    } else if (PrefixIgnoringCase(argument, "display", 4)) {
      if (run.mttype == 0) {
        std::fputs("Available Tape Devices:\n", run.out);
        run.command = 254;
      } else {
        run.command = 255;
      }
      run.display = true;
    } else if (PrefixIgnoringCase(argument, "status", 3)) {
      run.command = run.mttype == 0 ? 15 : 255;
    } else if (run.mttype == 0) {
      ReadCommandWord(run, argc, argv, i);
    } else {
      // In writer mode every argument that reaches here first resets the block size. Only a -b
      // after the last unrecognised word therefore counts: "-b 64k foo" ends with the default
      // size.
      run.blockSize = kDefaultBlockSize;
      if (PrefixIgnoringCase(argument, "-b", 2)) {
        if (i + 1 >= argc) {
          std::fputs("-b flag requires a buffer size value.\n", run.out);
          throw FatalExit{2};
        }
        // The next argument is always taken as the value, even a flag: "-b -v" gives size 0, and
        // -v is never treated as a flag.
        run.blockSize = getsize(argv[++i]);
      }
      run.command = 12;
    }
  }
}

}  // namespace reelpipe
