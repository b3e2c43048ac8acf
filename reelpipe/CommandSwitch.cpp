/*
 * Maps the numeric command chosen while the arguments were read to the operation that carries it
 * out on the run's task. Codes without a case, such as 12, 254 and 255, fall to the default and do
 * nothing here.
 */
#include "CommandSwitch.h"

#include "ChangerCommands.h"
#include "ChangerMoves.h"
#include "TapeAlert.h"
#include "TapeCommands.h"
#include "Writer.h"

namespace reelpipe {

void RunCommandWord(RunState& run, Task& task) {
  // The count was checked against the field of the chosen command before the drive was opened.
  const auto count = static_cast<int32_t>(run.count);
  switch (run.command) {
    case 1:
      Rewind(run, task);
      break;
    case 2:
      Erase(run, task, 0);
      break;
    case 3:
      Erase(run, task, 1);
      break;
    case 4:
      Unload(run, task);
      break;
    case 5:
      Inquiry(run, task);
      break;
    case 6:
      ForwardSpaceFilemark(run, task, count);
      break;
    case 7:
      // Spacing backward is the same operation with the count negated, which the filemark builder
      // sends as 24-bit two's complement.
      ForwardSpaceFilemark(run, task, -count);
      break;
    case 8:
      Tell(run, task);
      break;
    case 9:
      Seek(run, task, run.count);
      break;
    case 10:
      SpaceEOD(run, task);
      break;
    case 11:
      WriteFilemark(run, task, count);
      break;
    case 13:
      Reten(run, task);
      break;
    case 14:
      RequestTapeAlert(run, task);
      break;
    case 15:
      Status(run, task);
      break;
    case 16:
      SetBlock(run, task, static_cast<uint64_t>(run.count));
      break;
    case 18:
      Inventory(run, task);
      break;
    case 19:
      MountTape(run, task);
      break;
    case 20:
      DismountTape(run, task);
      break;
    case 21:
      TransferTape(run, task);
      break;
    case 22:
      // 22 is the verbose inventory: the flag is set before Inventory reads it.
      run.verbose = true;
      Inventory(run, task);
      break;
    case 23:
      InitializeElementStatus(run, task);
      break;
    case 24:
      ExportTape(run, task);
      break;
    case 25:
      ImportTape(run, task);
      break;
    case 26:
      // ChangerSense runs first so that the element layout is current when LockUnlock runs.
      ChangerSense(run, task);
      LockUnlock(run, task, 0, run.source, run.destination);
      break;
    case 28:
      Header_Read(run, task);
      break;
    case 29:
      Load(run, task);
      break;
    case 30:
      Unltfs(run, task);
      break;
    case 31:
      SetPartition(run, task, static_cast<uint32_t>(run.count));
      break;
    default:
      break;
  }
}

}  // namespace reelpipe
