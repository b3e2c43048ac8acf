#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "ChangerRecords.h"
#include "DataBuffer.h"
#include "platform/Clock.h"
#include "platform/StandardStreams.h"

namespace reelpipe {

constexpr int32_t kDefaultBlockSize = 10240;

// The drive's identity as the last successful INQUIRY gave it, each text ending in a zero byte.
struct IdentityTexts {
  char vendorID[9] = {};
  char productID[17] = {};
  char firmwareRevLevel[5] = {};
};

// Everything one run of reelpipe reads and changes; Main owns it and hands it down.
struct RunState {
  uint8_t mttype = 1;  // 1 writer mode, 0 command-word mode
  int32_t command = 0;
  bool verbose = false;
  bool display = false;
  const char* device = "ntape0";
  int32_t exitCode = 0;
  int32_t blockSize = kDefaultBlockSize;
  int deviceIndex = -1;  // of the selected drive among the matched ones; -1 for none
  int32_t blocklen = 0;  // from MODE SENSE; 0 is variable-block mode
  uint64_t bytesWritten = 0;

  // The numeric operand of a command word, kept wide so that a value too large for the field
  // of the chosen command is refused rather than cut; countText is the argument it came from.
  int64_t count = 0;
  const char* countText = nullptr;
  IdentityTexts identity;
  bool stepFailed = false;  // a set-up or execution step of some command failed

  // Operands of the changer commands; -1 in destination means none was given.
  int32_t source = 0;
  int32_t destination = 0;
  ElementLayout layout;
  std::array<DriveRecord, kDriveRecords> myDrive{};
  std::array<SlotRecord, kSlotRecords> myTape{};

  // Messages go through stdio; streams carries the copied input and a record read from tape,
  // its output being the descriptor under out.
  FILE* out = stdout;
  FILE* err = stderr;
  StandardStreams* streams = nullptr;  // set before the first command
  Clock* clock = nullptr;              // the drive layer's; set before the first command
  BufferAllocator allocate = AllocateBuffer;
};

}  // namespace reelpipe
