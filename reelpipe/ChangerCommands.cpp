/*
 * Reads a media changer's element layout from a mode sense page, then reads the status of its
 * drives, import/export ports and storage slots, fills run's drive and slot tables and prints a
 * line per element. ChangerSense must run before the status reads, because the first element
 * addresses and counts they use come from run.layout; Inventory keeps that order. Each element
 * read goes through ReadStatus, which decodes descriptors from one READ ELEMENT STATUS buffer and
 * hands them to a per-element callback. Move and lock commands also run here; MoveElement checks
 * its addresses before sending anything.
 */
#include "ChangerCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "BigEndian.h"
#include "CommandBuilders.h"
#include "ElementStatus.h"
#include "FatalExit.h"
#include "ScsiCommand.h"
#include "SenseDecoding.h"
#include "TapeCommands.h"

namespace reelpipe {
namespace {

// Element type codes passed to READ ELEMENT STATUS for slots, ports and drives.
constexpr uint8_t kStorage = 2;
constexpr uint8_t kImportExport = 3;
constexpr uint8_t kDataTransfer = 4;

// The bytes a command left in its buffer: what it transferred, never more than the buffer.
std::span<const uint8_t> Received(const ScsiResult& result, const uint8_t* buffer, size_t size) {
  // A command that did not run gives an empty span, so callers decode no descriptors.
  if (!result.executed) return {};
  // Clamped to the buffer: 600 bytes reported into a 512-byte buffer gives 512.
  return {buffer, static_cast<size_t>(std::min<uint64_t>(result.transferred, size))};
}

// One READ ELEMENT STATUS of n elements from first; each descriptor the data holds is handed
// on with its index. A changer that sends fewer descriptors leaves the rest untouched.
void ReadStatus(RunState& run, Task& task, const CommandSpec& row, uint8_t type, int32_t first,
                int32_t n, uint32_t size,
                const std::function<void(size_t, const ElementDescriptor&)>& each) {
  std::unique_ptr<uint8_t[]> buffer = AllocateRange(run, row, size);
  // With no buffer no command is sent and the callback is never called.
  if (!buffer) return;
  const ScsiResult result =
      RunScsiCommand(run, task,
                     BuildReadElementStatus(row, type, static_cast<uint16_t>(first),
                                            static_cast<uint16_t>(n), buffer.get(), size));
  const std::span<const uint8_t> data = Received(result, buffer.get(), size);
  // A negative n reads as zero; the loop stops at the first index ElementAt cannot find.
  for (size_t i = 0; i < static_cast<size_t>(std::max(n, 0)); ++i) {
    const std::optional<ElementDescriptor> element = ElementAt(data, i);
    if (!element) break;
    each(i, *element);
  }
}

void CopyTag(char (&to)[kTagSize], const char* from) {
  std::memset(to, 0, kTagSize);
  // At most kTagSize - 1 bytes are copied into a zeroed array, so the tag always ends in a zero
  // byte.
  std::memcpy(to, from, strnlen(from, kTagSize - 1));
}

// Ports and slots share the records and the form of their lines.
void ReadSlots(RunState& run, Task& task, uint8_t type, int32_t first, int32_t n, uint32_t size,
               const char* label) {
  ReadStatus(run, task, commands::kReadElementStatus, type, first, n, size,
             [&](size_t i, const ElementDescriptor& element) {
               SlotRecord spare;  // for elements beyond the table
               // An element past the table writes into a throwaway record, so its line still
               // prints but run.myTape stays unchanged.
               SlotRecord& record = i < run.myTape.size() ? run.myTape[i] : spare;
               record.full = element.full ? 1 : 0;
               record.access = element.access ? 8 : 0;
               record.tag[0] = '\0';
               // A full slot with an empty tag shows "No Bar Code".
               if (record.full) CopyTag(record.tag, element.tag[0] ? element.tag : "No Bar Code");

               // Slots and ports are numbered from 1 in the output.
               std::fprintf(run.out, "%s%4d: ", label, static_cast<int>(i + 1));
               if (!record.full) {
                 std::fputs("Empty\n", run.out);
                 return;
               }
               std::fputs("Full : ", run.out);
               if (record.access == 0) std::fputs("Not ", run.out);
               std::fputs("Ready : ", run.out);
               std::fflush(run.out);
               std::fprintf(run.out, "%s\n", record.tag);
             });
}

}  // namespace

void ChangerSense(RunState& run, Task& task) {
  TestUnitReady(run, task);
  Inquiry(run, task);
  uint8_t data[136] = {};
  const ScsiResult result = RunScsiCommand(run, task, BuildChangerSense(data, sizeof data));

  // The page follows the header and the block descriptors; a field the changer did not send
  // reads as 0.
  const std::span<const uint8_t> received = Received(result, data, sizeof data);
  // The page starts after the 4-byte header and the block descriptors, whose length is byte 3: a
  // length of 8 puts the page at 12. With fewer than 4 bytes received it starts at 4.
  const size_t page = 4 + (received.size() > 3 ? received[3] : 0);
  auto field = [&](size_t offset) {
    const size_t at = page + offset;
    // A field is read only if both its bytes were received.
    return at + 2 <= received.size() ? static_cast<int32_t>(Be16(&received[at])) : 0;
  };
  const int32_t firstTransport = field(2);
  const int32_t transports = field(4);
  ElementLayout& layout = run.layout;
  layout.FirstStorageElementAddress = field(6);
  layout.NumberStorageElements = field(8);
  layout.FirstImportExportElementAddress = field(10);
  layout.NumberImportExportElements = field(12);
  layout.FirstDataTransferElementAddress = field(14);
  layout.NumberDataTransferElements = field(16);
  // Turns an element address into a 1-based slot number: a first storage address of 4096 gives
  // offset 4095, so address 4096 is slot 1.
  layout.SlotOffset = layout.FirstStorageElementAddress - 1;

  // The layout is filled in either way; verbose only decides whether it is printed.
  if (!run.verbose) return;
  std::fprintf(run.out, "Robots: %d (%d)\n", transports, firstTransport);
  const int32_t drives = layout.NumberDataTransferElements;
  const int32_t firstDrive = layout.FirstDataTransferElementAddress;
  std::fprintf(run.out, "Drives: %d ", drives);
  if (drives < 2) {
    std::fprintf(run.out, "(%d)\n", firstDrive);
  } else {
    std::fprintf(run.out, "(%d - %d)\n", firstDrive, firstDrive + drives - 1);
  }
  std::fprintf(run.out, "Tape Slots: %d (%d - %d)\n", layout.NumberStorageElements, 1,
               layout.NumberStorageElements);
  const int32_t ports = layout.NumberImportExportElements;
  const int32_t firstPort = layout.FirstImportExportElementAddress;
  if (ports == 0) {
    std::fputs("No Import/Export slots.\n", run.out);
  } else if (ports == 1) {
    std::fprintf(run.out, "Import/Export Slots: %d (%d).\n", 1, firstPort);
  } else {
    std::fprintf(run.out, "Import/Export Slots: %d (%d - %d).\n", ports, firstPort,
                 firstPort + ports - 1);
  }
}

void Inventory(RunState& run, Task& task) {
  ChangerSense(run, task);
  // Drives, then ports, then slots, each using the layout ChangerSense just read.
  ReadDriveStatus(run, task, run.layout.NumberDataTransferElements);
  if (run.layout.NumberImportExportElements > 0)
    ReadImportExportStatus(run, task, run.layout.NumberImportExportElements);
  ReadElementStatus(run, task, run.layout.NumberStorageElements);
}

void ReadDriveStatus(RunState& run, Task& task, int32_t n) {
  // Only commands 18 and 22 print drive lines; other commands fill the records silently.
  const bool listed = run.command == 18 || run.command == 22;
  // 52 bytes per drive plus 128, with n clamped to 0..65535: four drives give 336 bytes.
  const uint32_t size = 52 * static_cast<uint32_t>(std::clamp(n, 0, 0xffff)) + 128;
  ReadStatus(run, task, commands::kReadDriveStatus, kDataTransfer,
             run.layout.FirstDataTransferElementAddress, n, size,
             [&](size_t i, const ElementDescriptor& element) {
               DriveRecord spare;  // for drives beyond the table
               DriveRecord& record = i < run.myDrive.size() ? run.myDrive[i] : spare;
               record.full = element.full ? 1 : 0;
               record.sourceElement = element.sourceElement;
               CopyTag(record.tag, element.tag);
               if (!listed) return;

               // Drives are numbered from 0, unlike slots.
               std::fprintf(run.out, "  Drive %4d: ", static_cast<int>(i));
               if (!record.full) {
                 std::fputs("Empty\n", run.out);
                 return;
               }
               const int32_t slot =
                   record.sourceElement == 0 ? 0 : record.sourceElement - run.layout.SlotOffset;
               if (record.tag[0] != '\0') {
                 std::fprintf(run.out, "Full : Tape ID %s From Slot %d\n", record.tag, slot);
               } else {
                 std::fprintf(run.out, "Full : Tape From Slot %d\n", slot);
               }
             });
}

void ReadImportExportStatus(RunState& run, Task& task, int32_t n) {
  TestUnitReady(run, task);
  ReadSlots(run, task, kImportExport, run.layout.FirstImportExportElementAddress, n, 2048,
            "IE Slot ");
}

void ReadElementStatus(RunState& run, Task& task, int32_t n) {
  // Storage slots use a fixed buffer of 524288 bytes whatever n is.
  ReadSlots(run, task, kStorage, run.layout.FirstStorageElementAddress, n, 524288, "   Slot ");
}

void InitializeElementStatus(RunState& run, Task& task) {
  ScsiCommand command = BuildInitializeElementStatus();
  // The progress text is attached to the command as its beforeExecute hook and prints only in
  // verbose mode.
  command.beforeExecute = [&run] {
    if (!run.verbose) return;
    std::fputs("Initializing Element Status ...", run.out);
    std::fflush(run.out);
  };
  const ScsiResult result = RunScsiCommand(run, task, command);

  // Sense data of a command that did not run means nothing.
  // GOOD stores 0, as LOAD does, unless a failed step must still show.
  if (result.executed) {
    int value = PrintSenseString(run, result.sense, true);
    // On CHECK CONDITION the value from the second call replaces the first.
    if (result.taskStatus == kCheckCondition) value = PrintSenseString(run, result.sense, false);
    // Example: after a failed step a value of 0 leaves exitCode as it was, while a nonzero value
    // always replaces it.
    if (value != 0 || !run.stepFailed) run.exitCode = value;
  }
  if (!run.verbose) return;
  std::fputs(" Complete.\n", run.out);
  std::fflush(run.out);
  // In verbose mode the layout and all element status are read and printed again after
  // initialization.
  Inventory(run, task);
}

void MoveElement(RunState& run, Task& task, int32_t transport, int64_t source, int64_t destination,
                 bool invert) {
  // Both addresses are checked before any command is sent; 70000 prints the message and exits with
  // status 2.
  for (int64_t element : {source, destination}) {
    if (element >= 0 && element <= 0xffff) continue;
    std::fprintf(run.err, "Element address %lld is out of range: it must be 0 to 65535.\n",
                 static_cast<long long>(element));
    throw FatalExit{2};
  }
  TestUnitReady(run, task);
  if (run.verbose) {
    // The range check keeps both addresses within int for printing.
    std::fprintf(run.out, "Move Element Called %d, %d, %d\n", transport, static_cast<int>(source),
                 static_cast<int>(destination));
    if (invert) std::fputs("  Inverting (flipping) media.\n", run.out);
  }
  RunScsiCommand(
      run, task,
      BuildMoveMedium(static_cast<uint16_t>(source), static_cast<uint16_t>(destination), invert));
  if (run.verbose) std::fputs("Move Element Complete.\n", run.out);
}

void LockUnlock(RunState& run, Task& task, int32_t transport, int32_t source, int32_t destination) {
  // Commands 24 and 26 unlock; every other command locks.
  const bool unlock = run.command == 24 || run.command == 26;
  if (run.verbose) {
    std::fprintf(run.out, "LockUnlock Called %d, %d, %d (%s)\n", transport, source, destination,
                 unlock ? "unlock" : "lock");
  }
  // Output is flushed even when nothing was printed.
  std::fflush(run.out);
  RunScsiCommand(
      run, task,
      BuildLockUnlock(static_cast<uint16_t>(run.layout.FirstImportExportElementAddress), !unlock));
}

}  // namespace reelpipe
