#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/DriveLayer.h"

namespace reelpipe {

// The largest length a WRITE(6) or WRITE FILEMARKS(6) can carry in its 24-bit field.
constexpr int32_t kMaxTransferLength = 16777215;
constexpr int32_t kDefaultBlockSize = 10240;
constexpr uint32_t kWriteTimeoutMs = 900000;

// A block size the copy loop can use; prints the refusal on gErr when it cannot.
bool CheckBlockSize(int32_t blockSize);

// Copies the descriptor (standard input by default) to the drive in requests of blockSize bytes.
// Returns the count transferred by the last, short request, or 0.
int32_t IO_Write(Task& task, int32_t blockSize);
int32_t IO_Write(Task& task, int32_t blockSize, int fd);

using BufferAllocator = std::unique_ptr<uint8_t[]> (*)(size_t size);
int32_t IO_Write(Task& task, int32_t blockSize, int fd, BufferAllocator allocate);

// One WRITE(6) of length bytes. In fixed-block mode a length that is not whole blocks is padded
// with zeros up to whole blocks, which needs capacity (the buffer's size, a multiple of the
// block length) bytes of buffer; 0 means the buffer holds exactly length bytes.
void Do_Write(Task& task, uint8_t* buffer, int32_t length, int32_t& transferred, uint32_t timeoutMs,
              int32_t capacity = 0);

void ModeSense(Task& task);
void RequestSense(Task& task);
void WriteFilemark(Task& task, int32_t count);

}  // namespace reelpipe
