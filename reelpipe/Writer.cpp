#include "Writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "DensityTable.h"
#include "FatalExit.h"
#include "RunState.h"
#include "ScsiCommand.h"

namespace reelpipe {
namespace {

void Put24(uint8_t* field, uint32_t value) {
  field[0] = static_cast<uint8_t>(value >> 16);
  field[1] = static_cast<uint8_t>(value >> 8);
  field[2] = static_cast<uint8_t>(value);
}

std::unique_ptr<uint8_t[]> AllocateBuffer(size_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

}  // namespace

bool CheckBlockSize(int32_t blockSize) {
  if (blockSize > 0 && blockSize <= kMaxTransferLength) return true;
  std::fprintf(gErr, "Block size %d is out of range: it must be 1 to %d bytes.\n", blockSize,
               kMaxTransferLength);
  return false;
}

void RequestSense(Task& task) {
  uint8_t data[32] = {};
  ScsiCommand command;
  command.cdb[0] = 0x03;
  command.cdb[4] = sizeof data;
  command.data = data;
  command.dataLength = sizeof data;
  command.direction = Direction::FromDevice;
  command.timeoutMs = 60000;
  command.onFailure = OnFailure::ExitWith1;
  command.cdbFailed.text = "Could not set SCSI CDB for command.";
  command.rangeFailed.text = "Scatter-Gather segment assignment failed.";
  command.timeoutFailed.text = "Request Sense: Unable to set command timeout.";
  command.executeFailed.text = "Request Sense: SCSI Request Sense call falied.";
  ScsiResult result = RunScsiCommand(task, command);

  if (result.transferred == 0) return;
  if (data[19] & 0x01) std::fputs("At BOT\n", gOut);
  if (data[20] & 0x10) std::fputs("Write Protected.\n", gOut);
}

void ModeSense(Task& task) {
  uint8_t data[255] = {};
  ScsiCommand command;
  command.cdb[0] = 0x1A;
  command.cdb[2] = 0x0F;
  command.cdb[4] = 0x10;
  command.data = data;
  command.dataLength = sizeof data;
  command.direction = Direction::FromDevice;
  command.timeoutMs = 300000;
  command.onFailure = OnFailure::ExitWith1;
  command.cdbFailed.text = "Mode Sense: *********** ERROR Setting CDB ***********";
  command.rangeFailed.text = "Mode Sense: *********** ERROR Setting SG Entries ***********";
  command.timeoutFailed.text = "Mode Sense: *********** ERROR Setting Timeout ***********";
  command.executeFailed.text = "Mode Sense: *********** ERROR Executing Task ***********";
  RunScsiCommand(task, command);

  // The task status is not looked at: a drive that sent nothing leaves zeros, which read as
  // density 00h in variable-block mode.
  if (verbose) std::fprintf(gOut, "Density Code: 0x%x - %s\n", data[4], DensityName(data[4]));
  blocklen = (data[9] << 16) | (data[10] << 8) | data[11];
  if (verbose) std::fprintf(gOut, "BlockSize: %d\n", blocklen);
  RequestSense(task);
  if ((data[2] & 0x80) && verbose) std::fputs("Media Write Protected\n", gOut);
}

void Do_Write(Task& task, uint8_t* buffer, int32_t length, int32_t& transferred, uint32_t timeoutMs,
              int32_t capacity) {
  ModeSense(task);
  if (capacity == 0) capacity = length;

  uint32_t count = static_cast<uint32_t>(length);
  if (blocklen != 0) {
    // Whole blocks only reach the tape, so a buffer that is not whole blocks would lose data.
    if (capacity % blocklen != 0) {
      std::fprintf(gErr, "Block size %d is not a multiple of the drive's block length %d.\n",
                   capacity, blocklen);
      throw FatalExit{2};
    }
    int32_t padded = (length + blocklen - 1) / blocklen * blocklen;
    std::memset(buffer + length, 0, static_cast<size_t>(padded - length));
    length = padded;
    count = static_cast<uint32_t>(length / blocklen);
  }

  bytesWritten += static_cast<uint64_t>(length);
  if (verbose) {
    std::fprintf(gErr, "\r  Transferred %llu bytes to the tape",
                 static_cast<unsigned long long>(bytesWritten));
    std::fflush(gErr);
  }

  ScsiCommand command;
  command.cdb[0] = 0x0A;
  command.cdb[1] = blocklen != 0 ? 0x01 : 0x00;
  Put24(&command.cdb[2], count);
  command.data = buffer;
  command.dataLength = static_cast<uint32_t>(length);
  command.direction = Direction::ToDevice;
  command.timeoutMs = timeoutMs;
  command.timeoutBeforeRange = true;
  command.recordsSense = true;
  command.onFailure = OnFailure::ExitWith2;
  command.cdbFailed.text = "Unable to configure SCSI CDB";
  command.timeoutFailed.text = "Unable to set SCSI timeout for command";
  command.rangeFailed.text = "Unable to configure SG Entries for SCSI task";
  command.executeFailed = {"Unable to execute SCSI write command - ", true};
  ScsiResult result = RunScsiCommand(task, command);
  transferred = static_cast<int32_t>(static_cast<uint32_t>(result.transferred));
}

void WriteFilemark(Task& task, int32_t count) {
  if (count < 1) count = 1;
  if (count > kMaxTransferLength) {
    std::fprintf(gErr, "Filemark count %d is out of range: it must be at most %d.\n", count,
                 kMaxTransferLength);
    throw FatalExit{2};
  }
  ScsiCommand command;
  command.cdb[0] = 0x10;
  Put24(&command.cdb[2], static_cast<uint32_t>(count));
  command.timeoutMs = 300000;
  command.timeoutBeforeRange = true;
  command.recordsSense = true;
  command.onFailure = OnFailure::BannerAndGoOn;
  command.cdbFailed.text = "*********** ERROR Setting CDB ***********";
  command.timeoutFailed.text = "*********** ERROR Setting Timeout ***********";
  command.executeFailed.text = "*********** ERROR Executing Task ***********";

  if (verbose && mttype == 0) {
    std::fprintf(gOut, "Writing %d filemark(s) ... ", count);
    std::fflush(gOut);
  }
  RunScsiCommand(task, command);
  if (verbose) {
    std::fputs("done.\n", gOut);
    std::fflush(gOut);
  }
}

int32_t IO_Write(Task& task, int32_t blockSize) { return IO_Write(task, blockSize, STDIN_FILENO); }

int32_t IO_Write(Task& task, int32_t blockSize, int fd) {
  return IO_Write(task, blockSize, fd, AllocateBuffer);
}

int32_t IO_Write(Task& task, int32_t blockSize, int fd, BufferAllocator allocate) {
  if (!CheckBlockSize(blockSize)) throw FatalExit{2};
  std::unique_ptr<uint8_t[]> buffer = allocate(static_cast<size_t>(blockSize));
  if (!buffer) {
    std::fputs("buffer malloc failed\n", gOut);
    throw FatalExit{1};
  }

  const size_t size = static_cast<size_t>(blockSize);
  int32_t transferred = 0;
  for (;;) {
    size_t filled = 0;
    while (filled < size) {
      ssize_t got = ::read(fd, buffer.get() + filled, size - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        // Standard input inherited in non-blocking mode: wait for data instead of failing.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          pollfd ready{fd, POLLIN, 0};
          if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        std::fprintf(gErr, "Error reading standard input: %s\n", std::strerror(errno));
        throw FatalExit{1};
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    if (filled == size) {
      Do_Write(task, buffer.get(), blockSize, transferred, kWriteTimeoutMs);
      continue;
    }
    if (filled > 0) {
      Do_Write(task, buffer.get(), static_cast<int32_t>(filled), transferred, kWriteTimeoutMs,
               blockSize);
      return transferred;
    }
    WriteFilemark(task, 1);
    return 0;
  }
}

}  // namespace reelpipe
