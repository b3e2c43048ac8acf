#include "CommandLine.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FatalExit.h"
#include "RunState.h"
#include "Writer.h"

namespace reelpipe {
namespace {

bool PrefixIgnoringCase(const char* argument, const char* keyword, size_t n) {
  return strncasecmp(argument, keyword, n) == 0;
}

bool PrefixExact(const char* argument, const char* keyword, size_t n) {
  return std::strncmp(argument, keyword, n) == 0;
}

}  // namespace

void Usage() {
  std::fputs("reelpipe [-V] [-v] [-f dev] [-b blocksize]\n", gOut);
  std::fprintf(gOut, "Version %d.%d\n", kReleaseMajor, kReleaseMinor);
  std::fputs("  Allows non-tape aware programs to write tapes.\n", gOut);
  std::fputs("  default tape device is ntape0, default blocksize is 10k (tar default)\n", gOut);
  std::fputs("  The blocksize of the application and reelpipe MUST match.\n", gOut);
  std::fputs("  example: zev -cvb 128k -f - /Applications | reelpipe -f ntape0 -b 131072\n", gOut);
  std::fputs("           tar -cvf - /Applications | reelpipe -f ntape0\n", gOut);
  std::fputs("  -b     - I/O buffer size full value, or k, m, or g\n", gOut);
  std::fputs("           for 1024 byte multipliers.\n", gOut);
  std::fprintf(gOut, "  -f dev - device to access - (%s is default)\n", device);
  std::fputs("  -v     - additional verbosity while working\n", gOut);
  std::fputs("  -V     - version and copyright information\n", gOut);
}

void Version(const char* name) {
  std::fprintf(gOut, "%s for Apple's OS X - release %d.%d\n", name, kReleaseMajor, kReleaseMinor);
  std::fputs("Copyright (c) the reelpipe authors.\n", gOut);
}

int32_t getsize(const char* text) {
  char* end = nullptr;
  long number = std::strtol(text, &end, 0);
  uint32_t multiplier = 1;
  switch (std::tolower(static_cast<unsigned char>(*end))) {
    case 'k':
      multiplier = 1024;
      break;
    case 'm':
      multiplier = 1048576;
      break;
    case 'g':
      multiplier = 1073741824;
      break;
    default:
      break;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(number) * multiplier);
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int32_t ReadArguments(int argc, char** argv) {
  int32_t blockSize = kDefaultBlockSize;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (PrefixIgnoringCase(argument, "-h", 2)) {
      Usage();
      throw FatalExit{0};
    } else if (PrefixIgnoringCase(argument, "-f", 2)) {
      if (i + 1 >= argc) {
        std::fputs("-f requires device argument (ntape0, ntape1, ...)\n", gOut);
        throw FatalExit{2};
      }
      device = argv[++i];
    } else if (PrefixExact(argument, "-V", 2)) {
      Version(BaseName(argv[0]));
      throw FatalExit{0};
    } else if (PrefixExact(argument, "-v", 2)) {
      verbose = true;
    } else if (PrefixIgnoringCase(argument, "inquiry", 3)) {
      command = 5;
    } else if (PrefixIgnoringCase(argument, "display", 4)) {
      display = true;
      command = 255;
    } else if (PrefixIgnoringCase(argument, "status", 3)) {
      command = 255;
    } else {
      blockSize = kDefaultBlockSize;
      if (PrefixIgnoringCase(argument, "-b", 2)) {
        if (i + 1 >= argc) {
          std::fputs("-b flag requires a buffer size value.\n", gOut);
          throw FatalExit{2};
        }
        blockSize = getsize(argv[++i]);
      }
      command = 12;
    }
  }
  return blockSize;
}

}  // namespace reelpipe
