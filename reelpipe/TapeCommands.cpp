/*
 * Carries out the tape commands of command-word mode. Each builds a SCSI command, runs it on the
 * task through RunScsiCommand and, in verbose mode, brackets it with a progress text and "done.".
 * Commands that move data first get a buffer from AllocateRange and return at once when none is
 * given. Results pass through the shared RunState: exitCode, the identity texts, and blocklen as
 * left by ModeSense. Several commands build on others: Status runs Inquiry and TestUnitReady, and
 * runs ModeSense and Tell only after a zero exit code. Load, Unload and a failed Reten consult
 * TestUnitReady, and Header_Read reads through Do_Read, which runs ModeSense first.
 */
#include "TapeCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BigEndian.h"
#include "CommandBuilders.h"
#include "FatalExit.h"
#include "ScsiCommand.h"
#include "SenseDecoding.h"
#include "Writer.h"

namespace reelpipe {
namespace {

// Sense keys compared with result.decoded; only these two make TestUnitReady try again.
constexpr uint8_t kUnitAttention = 6;
constexpr uint8_t kRecoveredError = 1;
// Enough for standard INQUIRY data up to the revision field at bytes 32 to 35; the serial-number
// request uses the same size.
constexpr uint32_t kInquiryLength = 36;
// Tell reads only byte 0 and bytes 4 to 7 of these 20 bytes.
constexpr uint32_t kReadPositionLength = 20;

// Flushes so the text shows before a command that may take minutes.
void Progress(const RunState& run, const char* text) {
  if (!run.verbose) return;
  std::fputs(text, run.out);
  std::fflush(run.out);
}

void Done(const RunState& run) {
  if (!run.verbose) return;
  std::fputs("done.\n", run.out);
  std::fflush(run.out);
}

// The steps every command without data shares: its progress text, the command, "done.".
void RunWithProgress(RunState& run, Task& task, const ScsiCommand& command, const char* progress) {
  if (progress) Progress(run, progress);
  RunScsiCommand(run, task, command);
  if (progress) Done(run);
}

// Up to the first zero byte and at most width bytes, then a zero byte.
void CopyField(char* to, const uint8_t* from, size_t width) {
  size_t n = 0;
  while (n < width && from[n] != 0) ++n;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// TEST UNIT READY runs first and may record an exit code. A CHECK CONDITION on the load or unload
// replaces that code with 1. A GOOD result with no failed step replaces it with 0, clearing for
// example a unit attention recorded just before. Otherwise the code is left as the command run
// left it.
void LoadOrUnload(RunState& run, Task& task, const ScsiCommand& command, const char* progress) {
  TestUnitReady(run, task);
  Progress(run, progress);
  ScsiResult result = RunScsiCommand(run, task, command);
  if (result.executed && result.taskStatus == kCheckCondition) {
    PrintSenseString(run, result.sense, false);
    run.exitCode = 1;
  } else if (result.executed && result.taskStatus == kGood && !run.stepFailed) {
    run.exitCode = 0;
  }
  Done(run);
}

}  // namespace

// Runs TEST UNIT READY until it stops ending in CHECK CONDITION, until the sense key is something
// other than unit attention or recovered error, or until 60 retries have been made. It sleeps one
// second between tries, so there are at most 61 commands and 60 seconds. The result is
// run.exitCode as the last command left it.
int TestUnitReady(RunState& run, Task& task) {
  for (int retries = 0;; ++retries) {
    ScsiResult result = RunScsiCommand(run, task, BuildTestUnitReady());
    if (!result.executed || result.taskStatus != kCheckCondition) break;
    const bool settling = result.decoded == kUnitAttention || result.decoded == kRecoveredError;
    if (!settling || retries == kTestUnitReadyRetries) break;
    run.clock->SleepSeconds(1);
  }
  return run.exitCode;
}

// Fills vendor (bytes 8 to 15), product (16 to 31) and revision (32 to 35) in run.identity. A
// failed or non-GOOD INQUIRY returns without touching them.
void Inquiry(RunState& run, Task& task) {
  auto data = AllocateRange(run, commands::kInquiry, kInquiryLength);
  if (!data) return;
  ScsiResult result = RunScsiCommand(run, task, BuildInquiry(data.get(), kInquiryLength));
  if (!result.executed || result.taskStatus != 0) return;

  IdentityTexts& id = run.identity;
  CopyField(id.vendorID, &data[8], 8);
  CopyField(id.productID, &data[16], 16);
  CopyField(id.firmwareRevLevel, &data[32], 4);
  // The fields above are kept either way. Printing happens only when run.command is 5 or in
  // verbose mode.
  if (run.command != 5 && !run.verbose) return;
  // Only the vendor is trimmed of trailing blanks before printing.
  strtrim_right(id.vendorID, ' ');
  std::fprintf(run.out, "Vendor = %s\n", id.vendorID);
  std::fprintf(run.out, "Model = %s\n", id.productID);
  std::fprintf(run.out, "Revision Level = %s\n", id.firmwareRevLevel);
  std::fputs("Serial = ", run.out);
  GetSerial(run, task);
  std::fputs("\n", run.out);
}

// Prints at most nine bytes of the serial field from byte 4, stopping at a zero byte and adding no
// newline. For example "ABCDEFGHIJ" prints "ABCDEFGHI". The caller writes the label and the line
// end.
void GetSerial(RunState& run, Task& task) {
  auto data = AllocateRange(run, commands::kInquirySerialNumber, kInquiryLength);
  if (!data) return;
  ScsiResult result =
      RunScsiCommand(run, task, BuildInquirySerialNumber(data.get(), kInquiryLength));
  if (!result.executed || result.taskStatus != 0) return;
  constexpr size_t kShown = 9;
  size_t n = 0;
  while (n < kShown && data[4 + n] != 0) ++n;
  std::fwrite(&data[4], 1, n, run.out);
}

// Trims in place and returns text. A string made only of c becomes empty.
char* strtrim_right(char* text, char c) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == c) text[--length] = '\0';
  return text;
}

void Status(RunState& run, Task& task) {
  Inquiry(run, task);
  TestUnitReady(run, task);
  // Stops here when TEST UNIT READY, or anything before it, left a nonzero exit code.
  if (run.exitCode != 0) return;
  ModeSense(run, task);
  Tell(run, task);
}

// A READ POSITION that moves no bytes records exit code 2 and prints nothing. Otherwise the block
// location is bytes 4 to 7, big-endian, and bit 7 of byte 0 marks BOT.
void Tell(RunState& run, Task& task) {
  auto data = AllocateRange(run, commands::kReadPosition, kReadPositionLength);
  if (!data) return;
  ScsiResult result = RunScsiCommand(run, task, BuildReadPosition(data.get(), kReadPositionLength));
  if (result.transferred == 0) {
    run.exitCode = 2;
    return;
  }
  // The first block location is unsigned: addresses from 80000000h on are not negative.
  std::fprintf(run.out, "At block %llu\n", static_cast<unsigned long long>(Be32(&data[4])));
  // The BOT note appears only in verbose mode.
  if ((data[0] & 0x80) && run.verbose) std::fputs("Currently at BOT\n", run.out);
}

void Rewind(RunState& run, Task& task) {
  RunWithProgress(run, task, BuildRewind(), "Rewinding tape ... ");
}

// Only longErase == 1 asks for a long erase; every other value gives the short one.
void Erase(RunState& run, Task& task, int longErase) {
  RunWithProgress(run, task, BuildErase(longErase == 1), "Erasing media in drive ... ");
}

// A negative count spaces backwards and is printed as a positive number. Counts of 0 and 1 both
// print the "next filemark" text.
void ForwardSpaceFilemark(RunState& run, Task& task, int32_t count) {
  if (run.verbose) {
    if (count < 0) {
      std::fprintf(run.out, "Spacing backwards %d filemarks ... ", -count);
    } else if (count >= 2) {
      std::fprintf(run.out, "Spacing forward %d filemarks ... ", count);
    } else {
      std::fputs("Spacing forward to the next filemark ... ", run.out);
    }
    std::fflush(run.out);
  }
  RunScsiCommand(run, task, BuildSpaceFilemarks(count));
  // Done checks verbose itself, so it pairs with the text printed above.
  Done(run);
}

void SpaceEOD(RunState& run, Task& task) {
  RunWithProgress(run, task, BuildSpaceEndOfData(), "Spacing to end of data (EOD) ... ");
}

// The block number is cut to 32 bits.
void Seek(RunState& run, Task& task, int64_t block) {
  RunWithProgress(run, task, BuildLocateBlock(static_cast<uint32_t>(block)), nullptr);
}

void SetPartition(RunState& run, Task& task, uint32_t partition) {
  // The partition number is cut to 8 bits.
  RunWithProgress(run, task, BuildLocatePartition(static_cast<uint8_t>(partition)), nullptr);
}

// Returns to partition 0 before formatting.
void Unltfs(RunState& run, Task& task) {
  SetPartition(run, task, 0);
  RunWithProgress(run, task, BuildFormatMedium(), "Removing LTFS Formatting from tape ... ");
}

void Reten(RunState& run, Task& task) {
  Progress(run, "Retensioning tape ... ");
  ScsiResult result = RunScsiCommand(run, task, BuildRetension());
  // An ILLEGAL REQUEST is a drive that cannot retension: nothing to record. Otherwise the
  // condition shows in TEST UNIT READY, or, when that finds the drive ready, in the
  // retension's own sense.
  if (result.executed && result.taskStatus == kCheckCondition && result.sense[2] != 0x05) {
    TestUnitReady(run, task);
    // TEST UNIT READY's own exit code wins. The retension's sense is recorded only when that code
    // is 0.
    if (run.exitCode == 0) RecordSense(run, result.sense);
  }
  Done(run);
}

void Load(RunState& run, Task& task) { LoadOrUnload(run, task, BuildLoad(), "Loading media ... "); }

void Unload(RunState& run, Task& task) {
  LoadOrUnload(run, task, BuildUnload(), "Unloading media ... ");
}

// The length is cut to 32 bits. The result is 0 on every path, including a failed allocation, so
// callers must read run.exitCode.
int SetBlock(RunState& run, Task& task, uint64_t length) {
  auto data = AllocateRange(run, commands::kModeSelect, kModeSelectListLength);
  if (!data) return 0;
  RunScsiCommand(run, task, BuildModeSelectBlockLength(data.get(), static_cast<uint32_t>(length)));
  if (run.verbose) {
    std::fprintf(run.out, "\nTape Block Size set to %llu\n",
                 static_cast<unsigned long long>(length));
    std::fflush(run.out);
  }
  return 0;
}

// ModeSense sets run.blocklen. In fixed-block mode the READ asks for length / blocklen blocks, for
// example 4096 / 512 = 8; in variable mode it asks for length bytes. Returns run.exitCode, which
// Header_Read treats as a filemark when it is 99.
int Do_Read(RunState& run, Task& task, uint8_t* buffer, int32_t length, int32_t& transferred,
            uint32_t timeoutMs) {
  ModeSense(run, task);
  const bool fixed = run.blocklen != 0;
  const uint32_t count = static_cast<uint32_t>(fixed ? length / run.blocklen : length);
  // A READ of no block would copy nothing and still end GOOD.
  if (fixed && count == 0) {
    std::fprintf(
        run.err,
        "Cannot read: the drive's block length (%d) is larger than the %d bytes asked for.\n",
        run.blocklen, length);
    throw FatalExit{2};
  }
  ScsiCommand command = BuildRead(fixed, count, buffer, static_cast<uint32_t>(length));
  // Set per call; Header_Read passes 60000 ms.
  command.timeoutMs = timeoutMs;
  ScsiResult result = RunScsiCommand(run, task, command);
  // Taken through uint32_t, so the count keeps its bit pattern in the int32_t.
  transferred = static_cast<int32_t>(static_cast<uint32_t>(result.transferred));
  return run.exitCode;
}

void Header_Read(RunState& run, Task& task) {
  auto buffer = AllocateRange(run, commands::kRead, kHeaderSize);
  if (!buffer) return;
  int32_t transferred = 0;
  const int result = Do_Read(run, task, buffer.get(), kHeaderSize, transferred, 60000);
  // Nothing is written unless the READ left exit code 0 and moved at least one byte.
  if (result == 0 && transferred > 0) {
    // Straight from the read buffer to standard output, after whatever the stream holds.
    std::fflush(run.out);
    // Any error from the write ends the run with status 1, even when part of the record went out.
    StreamResult sent = run.streams->WriteOutput(buffer.get(), static_cast<size_t>(transferred));
    if (sent.error) {
      std::fprintf(run.err, "Error writing standard output: %s\n", sent.error);
      throw FatalExit{1};
    }
  } else if (result == 99 && run.verbose) {
    std::fputs("Filemark Detected - end of data.\n", run.err);
  }
}

}  // namespace reelpipe
