/*
 * Copies standard input to a tape drive with SCSI commands sent through RunScsiCommand. IO_Write
 * fills a buffer of run.blockSize bytes and hands each one to Do_Write. Do_Write runs ModeSense,
 * and through it RequestSense, before its WRITE, so every data request goes out as MODE SENSE,
 * REQUEST SENSE, WRITE. ModeSense leaves the drive's block length in run.blocklen, which Do_Write
 * then reads, with 0 meaning variable-block writes. Fatal errors throw FatalExit carrying the exit
 * status.
 */
#include "Writer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "BigEndian.h"
#include "CommandBuilders.h"
#include "DensityTable.h"
#include "FatalExit.h"
#include "ScsiCommand.h"

namespace reelpipe {

bool CheckBlockSize(RunState& run, int32_t blockSize) {
  if (blockSize > 0 && blockSize <= kMaxTransferLength) return true;
  std::fprintf(run.err, "Block size %d is out of range: it must be 1 to %d bytes.\n", blockSize,
               kMaxTransferLength);
  return false;
}

// Sense notes go to run.out even when run.verbose is off.
void RequestSense(RunState& run, Task& task) {
  uint8_t data[32] = {};
  ScsiResult result = RunScsiCommand(run, task, BuildRequestSense(data, sizeof data));

  if (result.transferred == 0) return;
  if (data[19] & 0x01) std::fputs("At BOT\n", run.out);
  if (data[20] & 0x10) std::fputs("Write Protected.\n", run.out);
}

void ModeSense(RunState& run, Task& task) {
  uint8_t data[255] = {};
  RunScsiCommand(run, task, BuildModeSense(data, sizeof data));

  // The task status is not looked at: a drive that sent nothing leaves zeros, which read as
  // density 00h in variable-block mode.
  if (run.verbose)
    std::fprintf(run.out, "Density Code: 0x%x - %s\n", data[4], DensityName(data[4]));
  // 0 here selects variable-block writes in Do_Write; any other value is the fixed block length.
  run.blocklen = static_cast<int32_t>(Be24(&data[9]));
  if (run.verbose) std::fprintf(run.out, "BlockSize: %d\n", run.blocklen);
  RequestSense(run, task);
  if ((data[2] & 0x80) && run.verbose) std::fputs("Media Write Protected\n", run.out);
}

void Do_Write(RunState& run, Task& task, uint8_t* buffer, int32_t length, int32_t capacity) {
  ModeSense(run, task);
  if (capacity == 0) capacity = length;

  uint32_t count = static_cast<uint32_t>(length);
  if (run.blocklen != 0) {
    // Whole blocks only reach the tape, so a buffer that is not whole blocks would lose data.
    if (capacity % run.blocklen != 0) {
      std::fprintf(run.err, "Block size %d is not a multiple of the drive's block length %d.\n",
                   capacity, run.blocklen);
      throw FatalExit{2};
    }
    // Rounds up to whole blocks: length 4520 with blocklen 512 gives 9 blocks of 4608 bytes, 88 of
    // them zeros. Because capacity is a multiple of blocklen and length is at most capacity,
    // padded never passes the buffer's end.
    int32_t padded = (length + run.blocklen - 1) / run.blocklen * run.blocklen;
    std::memset(buffer + length, 0, static_cast<size_t>(padded - length));
    length = padded;
    count = static_cast<uint32_t>(length / run.blocklen);
  }

  // Padding counts as written.
  run.bytesWritten += static_cast<uint64_t>(length);
  if (run.verbose) {
    std::fprintf(run.err, "\r  Transferred %llu bytes to the tape",
                 static_cast<unsigned long long>(run.bytesWritten));
    std::fflush(run.err);
  }

  RunScsiCommand(run, task,
                 BuildWrite(run.blocklen != 0, count, buffer, static_cast<uint32_t>(length)));
}

void WriteFilemark(RunState& run, Task& task, int32_t count) {
  // A count of 0 or a negative count sends one filemark.
  if (count < 1) count = 1;
  if (count > kMaxTransferLength) {
    std::fprintf(run.err, "Filemark count %d is out of range: it must be at most %d.\n", count,
                 kMaxTransferLength);
    throw FatalExit{2};
  }
  // "done." is still printed with verbose when this prefix is not.
  if (run.verbose && run.mttype == 0) {
    std::fprintf(run.out, "Writing %d filemark(s) ... ", count);
    std::fflush(run.out);
  }
  RunScsiCommand(run, task, BuildWriteFilemarks(static_cast<uint32_t>(count)));
  if (run.verbose) {
    std::fputs("done.\n", run.out);
    std::fflush(run.out);
  }
}

void IO_Write(RunState& run, Task& task) {
  const int32_t blockSize = run.blockSize;
  std::unique_ptr<uint8_t[]> buffer = run.allocate(static_cast<size_t>(blockSize));
  if (!buffer) {
    std::fputs("buffer malloc failed\n", run.out);
    throw FatalExit{1};
  }

  const size_t size = static_cast<size_t>(blockSize);
  for (;;) {
    size_t filled = 0;
    while (filled < size) {
      StreamResult got = run.streams->ReadInput(buffer.get() + filled, size - filled);
      if (got.error) {
        std::fprintf(run.err, "Error reading standard input: %s\n", got.error);
        throw FatalExit{1};
      }
      // A short read does not end the request; only a count of 0 stops filling, so input arriving
      // in pieces still makes whole requests.
      if (got.count == 0) break;
      filled += got.count;
    }
    if (filled == size) {
      Do_Write(run, task, buffer.get(), blockSize);
      continue;
    }
    if (filled > 0) {
      // blockSize is passed as capacity so fixed-block padding has room; no filemark follows a
      // short last request.
      Do_Write(run, task, buffer.get(), static_cast<int32_t>(filled), blockSize);
      return;
    }
    WriteFilemark(run, task, 1);
    return;
  }
}

}  // namespace reelpipe
