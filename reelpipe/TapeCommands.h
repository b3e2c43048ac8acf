#pragma once
#include <cstdint>

#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The commands that command-word mode carries out on a tape drive. A failed step prints its
// banner and the command goes on; what each records in run.exitCode is its own.

// Retries stop here, so a drive that never settles cannot hold the run forever.
constexpr int kTestUnitReadyRetries = 60;

int TestUnitReady(RunState& run, Task& task);
void Inquiry(RunState& run, Task& task);
void GetSerial(RunState& run, Task& task);
char* strtrim_right(char* text, char c);
void Status(RunState& run, Task& task);
void Tell(RunState& run, Task& task);
void Rewind(RunState& run, Task& task);
void Erase(RunState& run, Task& task, int longErase);
void ForwardSpaceFilemark(RunState& run, Task& task, int32_t count);
void SpaceEOD(RunState& run, Task& task);
void Seek(RunState& run, Task& task, int64_t block);
void SetPartition(RunState& run, Task& task, uint32_t partition);
void Unltfs(RunState& run, Task& task);
void Reten(RunState& run, Task& task);
void Load(RunState& run, Task& task);
void Unload(RunState& run, Task& task);
int SetBlock(RunState& run, Task& task, uint64_t length);
int Do_Read(RunState& run, Task& task, uint8_t* buffer, int32_t length, int32_t& transferred,
            uint32_t timeoutMs);
// Copies one record of at most kHeaderSize bytes to standard output.
constexpr int32_t kHeaderSize = 4096;
void Header_Read(RunState& run, Task& task);

}  // namespace reelpipe
