/*
 * Turns the drive, slot and port numbers of the mount, dismount, transfer, export and import codes
 * into element addresses and sends each as one MoveElement. Each function reads the layout with
 * ChangerSense first. It offsets the numbers by SlotOffset, FirstDataTransferElementAddress or
 * FirstImportExportElementAddress, and writes the resulting addresses back into run.source or
 * run.destination. Arithmetic is done in 64 bits and the checks compare those values, while the
 * run fields keep 32-bit copies.
 */
#include "ChangerMoves.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "ChangerCommands.h"
#include "FatalExit.h"
#include "TapeCommands.h"

namespace reelpipe {
namespace {

// Element numbers are worked out in 64 bits: an operand near the limits of 32 bits must not
// wrap into a valid address.
using Element = int64_t;

[[noreturn]] void CheckFailed(const RunState& run, const char* lines, ...)
    __attribute__((format(printf, 2, 3)));

// Prints the printf-style message only with verbose, then always throws FatalExit with status 2.
// The format attribute lets the compiler match the arguments against lines.
void CheckFailed(const RunState& run, const char* lines, ...) {
  if (run.verbose) {
    va_list args;
    va_start(args, lines);
    std::vfprintf(run.out, lines, args);
    va_end(args);
  }
  throw FatalExit{2};
}

// Narrows to the 32-bit run fields. The bound checks use the 64-bit value, not this one.
int32_t Stored(Element element) { return static_cast<int32_t>(element); }

long long Shown(Element element) { return static_cast<long long>(element); }

// One past the last storage element: 24 slots from 4096 give 4120. The checks reject only
// addresses above it, so slot 25 (4120) passes and the changer refuses it.
Element StorageEnd(const ElementLayout& layout) {
  return Element{layout.FirstStorageElementAddress} + layout.NumberStorageElements;
}

// The highest slot number the port moves accept.
Element PortMoveSlotLimit(const ElementLayout& layout) {
  // With storage from 4096 this is 4119. ExportTape and ImportTape compare slot numbers with it,
  // so slot 4120 fails and lower numbers go to the changer.
  return StorageEnd(layout) - (layout.FirstStorageElementAddress > 0 ? 1 : 0);
}

}  // namespace

// TEST UNIT READY comes before the layout read. Slot 1 becomes 1 + 4095 = 4096 and drive 0 becomes
// 0 + 1 = 1.
void MountTape(RunState& run, Task& task) {
  TestUnitReady(run, task);
  ChangerSense(run, task);
  const ElementLayout& layout = run.layout;
  const Element s = Element{run.source} + layout.SlotOffset;
  // Stored before the checks, so run.source holds the address even when a check ends the run.
  run.source = Stored(s);
  if (s > StorageEnd(layout)) {
    CheckFailed(run, "Slot argument (%lld) larger than available number of tape slots (%d).\n",
                Shown(s), layout.NumberStorageElements);
  }
  // Only the upper bound is checked; a negative drive number goes to the changer.
  if (run.destination >= layout.NumberDataTransferElements) {
    CheckFailed(run, "Drive argument (%d) larger than available number of drives (%d).\n",
                run.destination, layout.NumberDataTransferElements);
  }
  MoveElement(run, task, 0, s, Element{run.destination} + layout.FirstDataTransferElementAddress,
              false);
}

// The drive status read fills run.myDrive, which the home case needs for the source slot.
void DismountTape(RunState& run, Task& task) {
  ChangerSense(run, task);
  const ElementLayout& layout = run.layout;
  ReadDriveStatus(run, task, layout.NumberDataTransferElements);
  auto driveFailed = [&] {
    CheckFailed(run,
                "Drive argument (%d) larger than available number of drives (%d).\n"
                "Drive numbering starts with '0'\n",
                run.source, layout.NumberDataTransferElements);
  };

  Element t;
  // Indexing myDrive needs both bounds here. The not-loaded message prints even without verbose,
  // and also ends with status 2.
  if (run.destination == -1) {
    // Back where it came from, as the drive's record says.
    if (run.source < 0 || run.source >= static_cast<int32_t>(run.myDrive.size())) driveFailed();
    const DriveRecord& drive = run.myDrive[static_cast<size_t>(run.source)];
    if (drive.full == 0) {
      std::fprintf(run.out, "Drive %d is not currently loaded.\n", run.source);
      throw FatalExit{2};
    }
    t = drive.sourceElement;
  } else {
    t = Element{run.destination} + layout.SlotOffset;
  }
  run.destination = Stored(t);
  if (t > StorageEnd(layout)) {
    CheckFailed(run,
                "Slot argument (%lld) larger than available number of tape slots (%d).\n"
                "Slot numbering starts with '%d'\n",
                Shown(t), layout.NumberStorageElements, layout.FirstStorageElementAddress);
  }
  // With a slot given, the drive is checked only after the slot: source 2 with slot 3 fails on the
  // drive.
  if (run.source >= layout.NumberDataTransferElements) driveFailed();
  MoveElement(run, task, 0, Element{run.source} + layout.FirstDataTransferElementAddress, t, false);
}

// Both operands are slot numbers offset by SlotOffset. INT32_MAX becomes 2147487742 and fails the
// check. INT32_MIN + 4095 passes these checks and reaches MoveElement's 16-bit range check, which
// also ends with status 2.
void TransferTape(RunState& run, Task& task) {
  ChangerSense(run, task);
  const ElementLayout& layout = run.layout;
  const Element s = Element{run.source} + layout.SlotOffset;
  const Element t = Element{run.destination} + layout.SlotOffset;
  run.source = Stored(s);
  run.destination = Stored(t);
  if (s > StorageEnd(layout)) {
    CheckFailed(run, "From argument (%lld) larger than available number of tape slots (%d).\n",
                Shown(s), layout.NumberStorageElements);
  }
  if (t > StorageEnd(layout)) {
    CheckFailed(run, "To argument (%lld) larger than available number of slots (%d).\n", Shown(t),
                layout.NumberStorageElements);
  }
  MoveElement(run, task, 0, s, t, false);
}

void ExportTape(RunState& run, Task& task) {
  ChangerSense(run, task);
  const ElementLayout& layout = run.layout;
  if (run.source > PortMoveSlotLimit(layout)) {
    CheckFailed(run, "From argument (%d) larger than available number of tape slots (%d).\n",
                run.source, layout.NumberStorageElements);
  }
  // Ports count from 1. Destination 2 is index 1, address 16 + 1 = 17, which fails with one port;
  // -1 picks index 0.
  const Element port = run.destination == -1 ? 0 : Element{run.destination} - 1;
  const Element t = Element{layout.FirstImportExportElementAddress} + port;
  run.destination = Stored(t);
  if (port >= layout.NumberImportExportElements) {
    CheckFailed(run, "To argument (%lld) larger than available number of I/E slots (%d).\n",
                Shown(t), layout.NumberImportExportElements);
  }
  MoveElement(run, task, 0, Element{run.source} + layout.SlotOffset, t, false);
}

void ImportTape(RunState& run, Task& task) {
  ChangerSense(run, task);
  const ElementLayout& layout = run.layout;
  Element slot;
  Element s;
  // Source 3 with no destination moves port 16 into slot 3, element 3 + 4095 = 4098, and leaves
  // run.destination at 3.
  if (run.destination == -1) {
    // One operand: the slot, filled from the first port.
    slot = run.source;
    run.destination = run.source;
    s = layout.FirstImportExportElementAddress;
  } else {
    slot = run.destination;
    s = Element{run.source} + layout.FirstImportExportElementAddress - 1;
  }
  run.source = Stored(s);
  if (slot > PortMoveSlotLimit(layout)) {
    CheckFailed(run, "To argument (%lld) larger than available number of tape slots (%d).\n",
                Shown(slot), layout.NumberStorageElements);
  }
  // The last port address: 16 + 1 - 1 = 16 with one port, so port 2, address 17, fails.
  if (s > Element{layout.FirstImportExportElementAddress} + layout.NumberImportExportElements - 1) {
    CheckFailed(run, "From argument (%lld) larger than available number of I/E slots (%d).\n",
                Shown(s), layout.NumberImportExportElements);
  }
  MoveElement(run, task, 0, s, slot + layout.SlotOffset, false);
}

}  // namespace reelpipe
