#pragma once
#include <cstdint>

#include "RunState.h"
#include "platform/DriveLayer.h"

namespace reelpipe {

// The media changer commands, sent through the run's one task to a changer that shares the
// drive's address. A failed step writes its banner and the command goes on.

// Reads the element layout into run.layout.
void ChangerSense(RunState& run, Task& task);
// The layout and every element's status, listed.
void Inventory(RunState& run, Task& task);

// Status reads of n elements into run.myDrive or run.myTape. The drives are listed only for the
// inventory codes (18 and 22); ports and slots always.
void ReadDriveStatus(RunState& run, Task& task, int32_t n);
void ReadImportExportStatus(RunState& run, Task& task, int32_t n);
void ReadElementStatus(RunState& run, Task& task, int32_t n);

void InitializeElementStatus(RunState& run, Task& task);

// A source or destination outside the 16 bits of an element address ends the run with status 2
// before anything is sent: its low bits could name another element.
void MoveElement(RunState& run, Task& task, int32_t transport, int64_t source, int64_t destination,
                 bool invert);
// Unlocks the import/export port for codes 24 and 26, locks it otherwise; the three numbers
// are only shown.
void LockUnlock(RunState& run, Task& task, int32_t transport, int32_t source, int32_t destination);

}  // namespace reelpipe
