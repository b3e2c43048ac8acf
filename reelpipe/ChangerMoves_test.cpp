/*
 * Runs MountTape, DismountTape, TransferTape, ExportTape and ImportTape against the emulated
 * library from a table of cases. Each case starts from a fresh bench whose drive 0 was loaded from
 * slot 5. It sets the code, operands and verbose, runs the move and catches any FatalExit status.
 * It then compares the printed text, the source and destination of the single MOVE MEDIUM sent (or
 * that none was), and the exit code the changer's answer left.
 */
#include "ChangerMoves.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChangerCommands.h"
#include "FatalExit.h"
#include "OperationCodes.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

using emu::DriveConfig;
using testing::DriveBench;

// The operand value meaning not given.
constexpr int32_t kNone = -1;
// What ChangerSense prints with verbose for this library, ahead of any check message.
constexpr char kLayoutLines[] =
    "Vendor = EMULATED\nModel = VIRTUAL TAPE    \nRevision Level = 0100\nSerial = EMU000000\n"
    "Robots: 1 (0)\nDrives: 2 (1 - 2)\nTape Slots: 24 (1 - 24)\nImport/Export Slots: 1 (16).\n";

// A tape in slot 1, one in the port and one in drive 0 that came from slot 5.
DriveConfig Library() { return testing::Library({{0x1000, "A"}, {16, "P"}, {0x1004, "D"}}); }

struct Case {
  // code selects the move in RunMove; source and destination are written into the run before the
  // call.
  int32_t code, source, destination;
  bool verbose;
  std::string out;
  int fatal;                                // the status the run ended with, or -1 when it went on
  std::optional<std::pair<int, int>> move;  // the elements of the MOVE MEDIUM sent
  int exitCode;
};

// Maps a code to its move function; any other code runs nothing.
void RunMove(DriveBench& bench, int32_t code) {
  switch (code) {
    case 19:
      MountTape(bench.run, bench.task());
      break;
    case 20:
      DismountTape(bench.run, bench.task());
      break;
    case 21:
      TransferTape(bench.run, bench.task());
      break;
    case 24:
      ExportTape(bench.run, bench.task());
      break;
    case 25:
      ImportTape(bench.run, bench.task());
      break;
  }
}

TEST(ChangerMoves, CheckUpperBoundsAndMoveTheElementsTheyName) {
  using P = std::pair<int, int>;
  const Case cases[] = {
      {19, 1, 1, false, "", -1, P{4096, 2}, 0},
      {19, 1, 0, false, "", -1, P{4096, 1}, 5},  // the drive is full
      {19, 26, 0, true, "Slot argument (4121) larger than available number of tape slots (24).\n",
       2, std::nullopt, 0},
      {19, 26, 0, false, "", 2, std::nullopt, 0},
      // One past the last slot passes the check; the changer refuses it.
      {19, 25, 0, false, "", -1, P{4120, 1}, 5},
      {19, 1, 2, true, "Drive argument (2) larger than available number of drives (2).\n", 2,
       std::nullopt, 0},
      {20, 0, kNone, false, "", -1, P{1, 4100}, 0},
      {20, 0, 2, false, "", -1, P{1, 4097}, 0},
      {20, 1, kNone, false, "Drive 1 is not currently loaded.\n", 2, std::nullopt, 0},
      {20, 7, kNone, true,
       "Drive argument (7) larger than available number of drives (2).\n"
       "Drive numbering starts with '0'\n",
       2, std::nullopt, 0},
      {20, -1, kNone, false, "", 2, std::nullopt, 0},
      {20, 0, 30, true,
       "Slot argument (4125) larger than available number of tape slots (24).\n"
       "Slot numbering starts with '4096'\n",
       2, std::nullopt, 0},
      {20, 2, 3, true,
       "Drive argument (2) larger than available number of drives (2).\n"
       "Drive numbering starts with '0'\n",
       2, std::nullopt, 0},
      {21, 1, 2, false, "", -1, P{4096, 4097}, 0},
      {21, 26, 2, true, "From argument (4121) larger than available number of tape slots (24).\n",
       2, std::nullopt, 0},
      {21, 1, 26, true, "To argument (4121) larger than available number of slots (24).\n", 2,
       std::nullopt, 0},
      // Below the first slot: the changer's refusal is the exit status.
      {21, -5, 2, false, "", -1, P{4090, 4097}, 5},
      {21, 2, 3, false, "", -1, P{4097, 4098}, 5},    // an empty source
      {24, 1, kNone, false, "", -1, P{4096, 16}, 5},  // the port is full
      {24, 1, 1, false, "", -1, P{4096, 16}, 5},
      {24, 4120, kNone, true,
       "From argument (4120) larger than available number of tape slots (24).\n", 2, std::nullopt,
       0},
      {24, 1, 2, true, "To argument (17) larger than available number of I/E slots (1).\n", 2,
       std::nullopt, 0},
      {25, 3, kNone, false, "", -1, P{16, 4098}, 0},
      {25, 1, 3, false, "", -1, P{16, 4098}, 0},
      {25, 2, 3, true, "From argument (17) larger than available number of I/E slots (1).\n", 2,
       std::nullopt, 0},
      {25, 1, 4120, true, "To argument (4120) larger than available number of tape slots (24).\n",
       2, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "code " << c.code << " " << c.source << " " << c.destination);
    DriveBench bench(Library());
    // Drive 0 holds the tape from slot 5.
    MoveElement(bench.run, bench.task(), 0, 0x1004, 1, false);
    ASSERT_EQ(bench.run.exitCode, 0);
    // Clears the record of sent commands so only the case's own move is counted.
    bench.task().sent.clear();
    bench.run.command = c.code;
    bench.run.verbose = c.verbose;
    bench.run.source = c.source;
    bench.run.destination = c.destination;
    int fatal = -1;
    try {
      RunMove(bench, c.code);
    } catch (const FatalExit& exit) {
      fatal = exit.status;
    }
    EXPECT_EQ(fatal, c.fatal);
    // With verbose the layout comes first.
    const std::string layout = c.verbose ? kLayoutLines : "";
    EXPECT_EQ(bench.streams.Out(), layout + c.out);
    const auto moves = bench.task().Executed(op::kMoveMedium);
    if (c.move) {
      ASSERT_EQ(moves.size(), 1u);
      // MOVE MEDIUM carries the source address big-endian in CDB bytes 4-5 and the destination in
      // bytes 6-7.
      EXPECT_EQ((moves[0].cdb[4] << 8) | moves[0].cdb[5], c.move->first);
      EXPECT_EQ((moves[0].cdb[6] << 8) | moves[0].cdb[7], c.move->second);
    } else {
      EXPECT_TRUE(moves.empty());
    }
    EXPECT_EQ(bench.run.exitCode, c.exitCode);
  }
}

// One bench in sequence. Drive 1 is loaded from slot 5, leaving drive 0 free. Mounting slot 1
// stores 4096 as source. The home dismount of drive 0 stores 4096 as destination. Importing into
// slot 3 stores port 16 and lands tape P in 4098.
TEST(ChangerMoves, StoreTheElementsTheyWorkedOut) {
  DriveBench bench(Library());
  MoveElement(bench.run, bench.task(), 0, 0x1004, 2, false);  // drive 1 loaded from slot 5
  bench.run.source = 1;
  bench.run.destination = 0;
  MountTape(bench.run, bench.task());
  EXPECT_EQ(bench.run.source, 4096);
  bench.run.source = 0;
  bench.run.destination = kNone;
  DismountTape(bench.run, bench.task());
  EXPECT_EQ(bench.run.destination, 4096);  // back where it came from
  bench.run.source = 3;
  bench.run.destination = kNone;
  ImportTape(bench.run, bench.task());
  EXPECT_EQ(bench.run.source, 16);
  EXPECT_EQ(bench.run.destination, 3);
  EXPECT_EQ(bench.drive().TapeIn(4098), std::optional<std::string>("P"));
}

// Both extremes end with status 2 and no move. One fails the slot check; the other is stopped by
// MoveElement's 16-bit range check.
TEST(ChangerMoves, OperandsNearThe32BitLimitsDoNotWrapIntoAnElement) {
  for (int32_t source : {INT32_MAX, INT32_MIN}) {
    DriveBench bench(Library());
    bench.run.source = source;
    bench.run.destination = 2;
    int fatal = -1;
    try {
      TransferTape(bench.run, bench.task());
    } catch (const FatalExit& exit) {
      fatal = exit.status;
    }
    EXPECT_EQ(fatal, 2);
    EXPECT_TRUE(bench.task().Executed(op::kMoveMedium).empty());
  }
}

}  // namespace
}  // namespace reelpipe
