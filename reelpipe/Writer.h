#pragma once
#include <cstdint>

#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The largest length a WRITE(6) or WRITE FILEMARKS(6) can carry in its 24-bit field.
constexpr int32_t kMaxTransferLength = 16777215;

// A block size the copy loop can use; prints the refusal on run.err when it cannot.
bool CheckBlockSize(RunState& run, int32_t blockSize);

// Copies standard input to the drive in requests of run.blockSize bytes (checked beforehand);
// input that ends on a request boundary gets a filemark here.
void IO_Write(RunState& run, Task& task);

// One WRITE(6) of length bytes. In fixed-block mode a length that is not whole blocks is padded
// with zeros up to whole blocks, which needs capacity (the buffer's size, a multiple of the
// block length) bytes of buffer; 0 means the buffer holds exactly length bytes.
void Do_Write(RunState& run, Task& task, uint8_t* buffer, int32_t length, int32_t capacity = 0);

// MODE SENSE sets run.blocklen, then a REQUEST SENSE gives its notes; with verbose a write
// protected medium is noted after them.
void ModeSense(RunState& run, Task& task);
void RequestSense(RunState& run, Task& task);
void WriteFilemark(RunState& run, Task& task, int32_t count);

}  // namespace reelpipe
