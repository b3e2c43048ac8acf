/*
 * Exercises the changer commands in three ways. Most tests run against the emulated library
 * through DriveBench. CannedTask is used where a reply must be short or inconsistent, so the
 * parsers can be fed data no real changer would send. ChangerCli runs whole commands. Bench tests
 * read back each executed command's CDB, transfer length and timeout, and compare the printed
 * listing and exit code. CLI tests build the library from --changer and --cartridge options,
 * inject failures with --fail, and read the output, exit status and trace of commands sent.
 */
#include "ChangerCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FatalExit.h"
#include "OperationCodes.h"
#include "testing/CliTest.h"
#include "testing/TestSupport.h"

namespace reelpipe {
namespace {

using emu::ChangerConfig;
using emu::DriveConfig;
using testing::DriveBench;

using Bytes = std::vector<uint8_t>;

using testing::Library;

// A volume tag as the changer reports it: 32 characters padded with blanks.
std::string Tag(const std::string& text) { return text + std::string(32 - text.size(), ' '); }

// What the Inquiry before the layout prints with verbose.
constexpr char kIdentity[] =
    "Vendor = EMULATED\nModel = VIRTUAL TAPE    \nRevision Level = 0100\nSerial = EMU000000\n";

// Answers a command with the reply canned for its operation code, as a changer that sends what
// it likes; GOOD without data when there is none.
class CannedTask : public Task {
 public:
  // The bytes copied into the command's buffer, and the status ExecuteTaskSync reports. The
  // default is no data with status 0.
  struct Reply {
    Bytes data;
    uint32_t status = 0;
  };
  // Keyed by the first CDB byte, the operation code. An opcode not found here gets the default
  // Reply.
  std::map<uint8_t, Reply> replies;
  // Every block set, in order. The last one decides which reply ExecuteTaskSync gives.
  std::vector<Bytes> cdbs;

  // Records the block and accepts it. A refused block is never simulated here.
  int SetCommandDescriptorBlock(const uint8_t* cdb, int length) override {
    cdbs.emplace_back(cdb, cdb + length);
    return 0;
  }
  // Keeps the buffer and its length for the next ExecuteTaskSync. The direction is ignored, so any
  // reply data for the opcode is copied in regardless.
  int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction) override {
    buffer_ = buffer;
    length_ = length;
    return 0;
  }
  int SetTimeoutDuration(uint32_t) override { return 0; }
  // Answers the most recent CDB, so SetCommandDescriptorBlock must come first. At most the buffer
  // length is copied: a 200-byte reply into a 136-byte buffer transfers 136, and transferred
  // reports 136. Sense is cleared each time, so a nonzero status arrives without sense data.
  int ExecuteTaskSync(SenseData& sense, uint32_t& status, uint64_t& transferred) override {
    const Reply reply = replies.contains(cdbs.back()[0]) ? replies[cdbs.back()[0]] : Reply{};
    const size_t n = std::min<size_t>(reply.data.size(), length_);
    if (n > 0) std::memcpy(buffer_, reply.data.data(), n);
    transferred = n;
    status = reply.status;
    sense = {};
    return 0;
  }

 private:
  uint8_t* buffer_ = nullptr;
  uint32_t length_ = 0;
};

// Storage is 24 slots from 4096 in every case, so SlotOffset is 4096 - 1 = 4095 and slot 1 is
// element 4096. Only the drive and port counts vary. The ports line names the port addresses from
// 16, or says there are none.
TEST(ChangerSense, ReadsTheLayoutAndShowsItWithVerbose) {
  struct Case {
    uint16_t drives, ports;
    const char* lines;
  };
  const Case cases[] = {
      {2, 1,
       "Robots: 1 (0)\nDrives: 2 (1 - 2)\nTape Slots: 24 (1 - 24)\n"
       "Import/Export Slots: 1 (16).\n"},
      {1, 0, "Robots: 1 (0)\nDrives: 1 (1)\nTape Slots: 24 (1 - 24)\nNo Import/Export slots.\n"},
      {3, 4,
       "Robots: 1 (0)\nDrives: 3 (1 - 3)\nTape Slots: 24 (1 - 24)\n"
       "Import/Export Slots: 4 (16 - 19).\n"},
  };
  for (const Case& c : cases) {
    DriveConfig config = Library();
    config.changer.drives = c.drives;
    config.changer.ports = c.ports;
    DriveBench bench(config);
    bench.run.verbose = true;
    ChangerSense(bench.run, bench.task());
    EXPECT_EQ(bench.streams.Out(), kIdentity + std::string(c.lines));
    const ElementLayout& layout = bench.run.layout;
    EXPECT_EQ(layout.FirstStorageElementAddress, 4096);
    EXPECT_EQ(layout.NumberStorageElements, 24);
    EXPECT_EQ(layout.FirstImportExportElementAddress, 16);
    EXPECT_EQ(layout.NumberImportExportElements, c.ports);
    EXPECT_EQ(layout.FirstDataTransferElementAddress, 1);
    EXPECT_EQ(layout.NumberDataTransferElements, c.drives);
    EXPECT_EQ(layout.SlotOffset, 4095);
    // One MODE SENSE(6) of page 1Dh with allocation length 0x88 = 136 and a five-minute timeout.
    const auto sent = bench.task().Executed(op::kModeSense6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cdb, Bytes({0x1a, 0x00, 0x1d, 0x00, 0x88, 0x00}));
    EXPECT_EQ(sent[0].length, 136u);
    EXPECT_EQ(sent[0].timeoutMs, 300000u);
  }
}

// The preset 99 shows the counts are reset to 0, not left as they were. Only the cut page reaches
// its first slot address 0x1000, so SlotOffset is 4096 - 1 = 4095 there. For the other replies it
// is 0 - 1 = -1.
TEST(ChangerSense, ReadsNothingTheChangerDidNotSend) {
  // Header, 8-byte block descriptor, then a page cut off after the first slot address.
  Bytes cut = {0x1f, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0x1d, 0x12, 0, 0, 0, 1, 0x10, 0x00, 0, 24};
  // Keeps bytes 0-19. The page's first slot address at bytes 18-19 survives; the slot count at
  // bytes 20-21 does not.
  cut.resize(20);
  // A block descriptor length that puts the page past the buffer.
  Bytes far(136, 0x11);
  // Block descriptor length 255 would put the page at 4 + 255 = 259, past the 136 bytes returned.
  far[3] = 0xff;
  const Bytes replies[] = {{}, Bytes(136, 0), cut, far};
  for (const Bytes& reply : replies) {
    CannedTask task;
    task.replies[op::kModeSense6] = {reply};
    DriveBench bench;
    bench.run.layout.NumberStorageElements = 99;
    bench.run.verbose = true;
    ChangerSense(bench.run, task);
    const ElementLayout& layout = bench.run.layout;
    EXPECT_EQ(layout.NumberStorageElements, 0);
    EXPECT_EQ(layout.NumberDataTransferElements, 0);
    EXPECT_EQ(layout.NumberImportExportElements, 0);
    EXPECT_EQ(layout.SlotOffset, reply == cut ? 4095 : -1);
  }
}

// Drive 1 is loaded from slot 5 by a move first. Its record keeps source element 0x1004, and the
// listing shows it as 0x1004 - 4095 = 5. Code 18 is an inventory code, so drive lines appear.
TEST(Inventory, ListsDrivesPortsAndSlots) {
  DriveBench bench(Library({{1, "TAPE09L6"},
                            {0x1000, "TAPE01L6"},
                            {0x1002, ""},
                            {0x1003, "TAPE04L6"},
                            {0x1004, "TAPE05L6"}}));
  bench.run.command = 18;
  MoveElement(bench.run, bench.task(), 0, 0x1004, 2, false);
  // Clears the move's own outcome so only the inventory's exit code is checked.
  bench.run.exitCode = 0;
  ASSERT_EQ(bench.streams.Out(), "");
  Inventory(bench.run, bench.task());

  std::string expected = "  Drive    0: Full : Tape ID " + Tag("TAPE09L6") +
                         " From Slot 0\n"
                         "  Drive    1: Full : Tape ID " +
                         Tag("TAPE05L6") +
                         " From Slot 5\n"
                         "IE Slot    1: Empty\n"
                         "   Slot    1: Full : Ready : " +
                         Tag("TAPE01L6") +
                         "\n"
                         "   Slot    2: Empty\n"
                         "   Slot    3: Full : Ready : No Bar Code\n"
                         "   Slot    4: Full : Ready : " +
                         Tag("TAPE04L6") + "\n";
  // Slots 5 to 24 are listed empty, each number right-aligned in four columns.
  for (int slot = 5; slot <= 24; ++slot) {
    char line[32];
    std::snprintf(line, sizeof line, "   Slot %4d: Empty\n", slot);
    expected += line;
  }
  EXPECT_EQ(bench.streams.Out(), expected);
  EXPECT_EQ(bench.run.exitCode, 0);

  EXPECT_EQ(bench.run.myDrive[1].full, 1);
  EXPECT_EQ(bench.run.myDrive[1].sourceElement, 0x1004);
  // A cartridge reported with a blank tag is stored with the same text the listing shows.
  EXPECT_STREQ(bench.run.myTape[2].tag, "No Bar Code");
  // The access bit is stored as its flag value 8, not as 1.
  EXPECT_EQ(bench.run.myTape[0].access, 8);
  EXPECT_EQ(bench.run.myTape[1].full, 0);
  EXPECT_STREQ(bench.run.myTape[1].tag, "");

  // One read per element type, each with the volume-tag bit 10h set. Drives (14h) from address 1,
  // 2 of them, with 52 * 2 + 128 = 232 bytes. The port (13h) from 16, 1 of them, with 2048 bytes.
  // Slots (12h) from 0x1000, 24 of them, with 0x080000 bytes. The allocation length is in CDB
  // bytes 7-9.
  const auto reads = bench.task().Executed(op::kReadElementStatus);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].cdb, Bytes({0xb8, 0x14, 0, 1, 0, 2, 0, 0, 0, 0xe8, 0, 0}));
  EXPECT_EQ(reads[0].length, 52u * 2 + 128);
  EXPECT_EQ(reads[1].cdb, Bytes({0xb8, 0x13, 0, 0x10, 0, 1, 0, 0, 0x08, 0, 0, 0}));
  EXPECT_EQ(reads[2].cdb, Bytes({0xb8, 0x12, 0x10, 0, 0, 0x18, 0, 0x08, 0, 0, 0, 0}));
  for (const auto& read : reads) EXPECT_EQ(read.timeoutMs, 300000u);
}

// With no ports the port read is skipped, leaving two status reads. The default command is not an
// inventory code, so no drive lines are printed. A cartridge the changer marks inaccessible is
// listed Not Ready and stored with access 0.
TEST(Inventory, ShowsAnInaccessibleCartridgeAndSkipsMissingPorts) {
  DriveConfig config = Library({{0x1001, "TAPE02L6"}});
  config.changer.ports = 0;
  config.changer.slots = 2;
  config.changer.noAccess = {0x1001};
  DriveBench bench(config);
  Inventory(bench.run, bench.task());  // not an inventory code: no drive lines
  EXPECT_EQ(bench.streams.Out(),
            "   Slot    1: Empty\n   Slot    2: Full : Not Ready : " + Tag("TAPE02L6") + "\n");
  EXPECT_EQ(bench.run.myTape[1].access, 0);
  EXPECT_EQ(bench.task().Executed(op::kReadElementStatus).size(), 2u);
}

// With 9 drives, 300 slots and code 22, the listing has 9 + 1 + 300 lines. Drive 8 is at address 9
// and the last line is slot 300, however far the stored records reach.
TEST(Inventory, ListsElementsBeyondTheRecordTablesWithoutStoringThem) {
  DriveConfig config = Library({{9, "LASTDRIV"}, {static_cast<uint16_t>(0x1000 + 299), "LAST"}});
  config.changer.drives = 9;
  config.changer.slots = 300;
  config.changer.firstPort = 0x3000;
  DriveBench bench(config);
  bench.run.command = 22;
  Inventory(bench.run, bench.task());
  const std::vector<std::string> lines = testing::Lines(bench.streams.Out());
  // Nine drive lines, one port line and 300 slot lines; the layout is not printed without verbose.
  ASSERT_EQ(lines.size(), 9u + 1u + 300u);
  EXPECT_EQ(lines[8], "  Drive    8: Full : Tape ID " + Tag("LASTDRIV") + " From Slot 0");
  EXPECT_EQ(lines.back(), "   Slot  300: Full : Ready : " + Tag("LAST"));
  EXPECT_EQ(bench.run.myTape[254].full, 0);
}

// Each reply is the changer's answer to a READ ELEMENT STATUS of the storage slots.
TEST(ReadElementStatus, ListsOnlyTheDescriptorsTheDataHolds) {
  // Builds a storage-status reply. The 16-byte header holds the descriptor length in byte 11. Each
  // descriptor has flags 09h (full and accessible) at byte 2 and its tag filled with one letter, A
  // for the first, from byte 12 on. The whole reply is cut to keep bytes.
  auto status = [](uint8_t descriptorLength, size_t descriptors, size_t keep) {
    Bytes data(16 + descriptorLength * descriptors, 0);
    data[11] = descriptorLength;
    for (size_t i = 0; i < descriptors; ++i) {
      uint8_t* d = &data[16 + descriptorLength * i];
      d[2] = 0x09;
      for (size_t k = 12; k < descriptorLength; ++k) d[k] = 'A' + static_cast<uint8_t>(i);
    }
    data.resize(std::min(data.size(), keep));
    return data;
  };
  struct Case {
    const char* name;
    Bytes reply;
    const char* listing;
  };
  // With descriptor length 20, the tag covers bytes 12-19, eight letters. Keeping 15 bytes of the
  // second descriptor leaves three letters of its tag. Keeping 2 bytes loses its flags byte, so it
  // is not listed. A 60-byte tag is shown only in part.
  const Case cases[] = {
      {"empty", {}, ""},
      {"header only", status(48, 2, 16), ""},
      {"descriptor length 0", status(0, 0, 64), ""},
      {"second descriptor cut in its tag", status(20, 2, 16 + 20 + 15),
       "   Slot    1: Full : Ready : AAAAAAAA\n   Slot    2: Full : Ready : BBB\n"},
      {"second descriptor cut before its flags", status(20, 2, 16 + 20 + 2),
       "   Slot    1: Full : Ready : AAAAAAAA\n"},
      {"descriptor without a tag", status(12, 3, 100),
       "   Slot    1: Full : Ready : No Bar Code\n   Slot    2: Full : Ready : No Bar Code\n"
       "   Slot    3: Full : Ready : No Bar Code\n"},
      {"tag of 60 bytes", status(72, 1, 200),
       "   Slot    1: Full : Ready : AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CannedTask task;
    task.replies[op::kReadElementStatus] = {c.reply};
    DriveBench bench;
    // The count of 3 only sizes the request; the listing follows the descriptors the data holds.
    ReadElementStatus(bench.run, task, 3);
    EXPECT_EQ(bench.streams.Out(), c.listing);
  }
}

// When run.allocate gives no buffer, the read prints its banner, sends nothing and sets exit code
// 1.
TEST(ReadElementStatus, ABufferThatCannotBeHadSendsNothing) {
  DriveBench bench(Library({{0x1000, "A"}}));
  bench.run.allocate = [](size_t) { return std::unique_ptr<uint8_t[]>(); };
  ReadElementStatus(bench.run, bench.task(), 24);
  EXPECT_EQ(bench.streams.Out(), "*********** ERROR Mallocing IOVirtualRange ***********\n\n");
  EXPECT_TRUE(bench.task().sent.empty());
  EXPECT_EQ(bench.run.exitCode, 1);
}

// Slot 5 is element 4100 (0x1004). The CDB carries transport 0 in bytes 2-3, the source in 4-5,
// the destination in 6-7 and the invert flag in byte 10, with no data transferred.
TEST(MoveElement, SendsTheMoveAndShowsItWithVerbose) {
  DriveBench bench(Library({{0x1004, "T"}}));
  bench.run.verbose = true;
  MoveElement(bench.run, bench.task(), 0, 4100, 1, false);
  const auto moves = bench.task().Executed(op::kMoveMedium);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].cdb, Bytes({0xa5, 0, 0, 0, 0x10, 0x04, 0, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(moves[0].timeoutMs, 300000u);
  EXPECT_EQ(moves[0].length, 0u);
  EXPECT_EQ(bench.streams.Out(), "Move Element Called 0, 4100, 1\nMove Element Complete.\n");
  EXPECT_EQ(bench.drive().TapeIn(1), std::optional<std::string>("T"));
  EXPECT_EQ(bench.run.exitCode, 0);

  // The slot is empty now: the changer refuses, and the refusal is the exit status.
  MoveElement(bench.run, bench.task(), 3, 4100, 2, true);
  EXPECT_EQ(bench.run.exitCode, 5);
  EXPECT_NE(bench.streams.Out().find("Move Element Called 3, 4100, 2\n"
                                     "  Inverting (flipping) media.\n"),
            std::string::npos);
  // The invert request sets byte 10 to 1.
  EXPECT_EQ(bench.task().Executed(op::kMoveMedium).back().cdb[10], 0x01);
}

// Each value is outside 0-65535 and ends the run with status 2 before anything is sent, its
// message going to the error stream. The last is 0x10001 + 4095 = 0x11000, whose low 16 bits
// 0x1000 would name slot 1.
TEST(MoveElement, RefusesAddressesBeyondSixteenBitsBeforeSendingAnything) {
  for (int64_t bad : {int64_t{-1}, int64_t{0x10000}, int64_t{0x10001} + 4095}) {
    DriveBench bench(Library());
    int status = -1;
    try {
      MoveElement(bench.run, bench.task(), 0, bad, 1, false);
    } catch (const FatalExit& fatal) {
      status = fatal.status;
    }
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(bench.task().sent.empty());
    EXPECT_EQ(bench.streams.Err(), "Element address " + std::to_string(bad) +
                                       " is out of range: it must be 0 to 65535.\n");
  }
}

// The numbers 0, 3 and -1 are only echoed. Both address fields carry the first port, 16, and byte
// 11 carries 40h to unlock or 80h to lock, with a one-minute timeout.
TEST(LockUnlock, UnlocksThePortForCodes24And26AndLocksOtherwise) {
  struct Case {
    int32_t command;
    uint8_t control;
    const char* word;
  };
  for (const Case& c :
       {Case{26, 0x40, "unlock"}, Case{24, 0x40, "unlock"}, Case{18, 0x80, "lock"}}) {
    DriveBench bench(Library());
    bench.run.command = c.command;
    bench.run.verbose = true;
    bench.run.layout.FirstImportExportElementAddress = 16;
    LockUnlock(bench.run, bench.task(), 0, 3, -1);
    const auto moves = bench.task().Executed(op::kMoveMedium);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].cdb, Bytes({0xa5, 0, 0, 0, 0, 0x10, 0, 0x10, 0, 0, 0, c.control}));
    EXPECT_EQ(moves[0].timeoutMs, 60000u);
    EXPECT_EQ(bench.streams.Out(), std::string("LockUnlock Called 0, 3, -1 (") + c.word + ")\n");
    EXPECT_EQ(bench.drive().portLocked(), c.control == 0x80);
  }
}

// A clean run prints nothing and sends one INITIALIZE ELEMENT STATUS with a two-hour timeout. With
// a CHECK CONDITION of key 4, ASC 3Bh, ASCQ 16h, the decoded sense appears inside the progress
// line and its text again after it, and the exit code is 4. Code 23 then shows the layout and
// lists port and slot.
TEST(InitializeElementStatus, DecodesTwiceOnlyAfterACheckCondition) {
  {
    DriveBench bench(Library());
    InitializeElementStatus(bench.run, bench.task());
    EXPECT_EQ(bench.streams.Out(), "");
    EXPECT_EQ(bench.run.exitCode, 0);
    const auto sent = bench.task().Executed(op::kInitializeElementStatus);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cdb, Bytes({0x07, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[0].timeoutMs, 7200000u);
  }
  {
    DriveConfig config = Library();
    config.checks = {{emu::CommandKind::InitializeElementStatus, 1, 0x04, 0x3b, 0x16}};
    config.changer.slots = 1;
    DriveBench bench(config);
    bench.run.verbose = true;
    bench.run.command = 23;
    InitializeElementStatus(bench.run, bench.task());
    EXPECT_EQ(bench.run.exitCode, 4);
    const std::string out = bench.streams.Out();
    // rfind(text, 0) == 0 checks that the output begins with text.
    EXPECT_EQ(out.rfind("Initializing Element Status ..."
                        "Key: $04, ASC: $3b, ASCQ: $16  Hardware Error, Mechanical positioning or "
                        "changer error\n"
                        "Hardware Error, Mechanical positioning or changer error\n"
                        " Complete.\n" +
                            std::string(kIdentity) + "Robots: ",
                        0),
              0u)
        << out;
    // The inventory that follows lists ports and slots, no drives.
    EXPECT_NE(out.find("IE Slot    1: Empty\n   Slot    1: Empty\n"), std::string::npos);
    EXPECT_EQ(out.find("Drive    0"), std::string::npos);
  }
}

// Like LOAD and UNLOAD it stores its own outcome, so GOOD leaves 0 behind an earlier CHECK
// CONDITION; a step that failed before is still not reported as success.
TEST(InitializeElementStatus, GoodStatusStoresZeroUnlessAStepFailed) {
  // Exit code 3 with no failed step becomes 0 on GOOD status. Exit code 2 with stepFailed set is
  // kept.
  for (const bool stepFailed : {false, true}) {
    SCOPED_TRACE(stepFailed ? "after a failed step" : "after a CHECK CONDITION");
    DriveBench bench(Library());
    bench.run.exitCode = stepFailed ? 2 : 3;
    bench.run.stepFailed = stepFailed;
    InitializeElementStatus(bench.run, bench.task());
    EXPECT_EQ(bench.run.exitCode, stepFailed ? 2 : 0);
  }
}

// As the report shows, kLibrary gives one transport at 0, 2 drives from 1, 24 slots from 4096 and
// 1 port at 16. TAPE01L6 sits in slot 1 and an untagged, inaccessible cartridge in slot 3 (4098).
class ChangerCli : public testing::CliTest {
 protected:
  const Strings kLibrary = {
      "--changer", "0:2@1:24@4096:1@16", "--cartridge", "4096:TAPE01L6", "--cartridge",
      "4098",      "--no-access",        "4098"};
};

TEST_F(ChangerCli, ReportShowsTheLayoutAndListsEveryElement) {
  testing::ProcessResult result = Words(kLibrary, {"report"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Strings lines = testing::Lines(result.out);
  // Four identity lines, four layout lines, 2 drives, 1 port, 24 slots and one more line.
  ASSERT_EQ(lines.size(), 4u + 4u + 2u + 1u + 24u + 1u);
  EXPECT_EQ(Strings(lines.begin() + 4, lines.begin() + 14),
            Strings({"Robots: 1 (0)", "Drives: 2 (1 - 2)", "Tape Slots: 24 (1 - 24)",
                     "Import/Export Slots: 1 (16).", "  Drive    0: Empty", "  Drive    1: Empty",
                     "IE Slot    1: Empty", "   Slot    1: Full : Ready : " + Tag("TAPE01L6"),
                     "   Slot    2: Empty", "   Slot    3: Full : Not Ready : No Bar Code"}));
  // Trace gives each CDB in hex with its transfer length, in the order sent. The three status
  // reads follow the mode sense.
  EXPECT_EQ(Trace(),
            Strings({"00 00 00 00 00 00 | 0", "12 00 00 00 24 00 | 36", "12 01 80 00 24 00 | 36",
                     "1a 00 1d 00 88 00 | 136", "b8 14 00 01 00 02 00 00 00 e8 00 00 | 232",
                     "00 00 00 00 00 00 | 0", "b8 13 00 10 00 01 00 00 08 00 00 00 | 2048",
                     "b8 12 10 00 00 18 00 08 00 00 00 00 | 524288"}));
}

// The first run writes the library into the image, and later runs read it back with the image
// option alone. Mounting slot 1 into drive 1 records source 4096. The home dismount then moves
// element 2 (drive 1) to 0x1000. A second dismount finds the drive empty, ends with status 2 and
// sends no move.
TEST_F(ChangerCli, SuccessiveRunsMountListAndDismountOneLibrary) {
  Strings options = kLibrary;
  options.insert(options.end(), {"--image", Path("image").string()});
  ASSERT_EQ(Words(options, {"mount", "1", "1"}).status, 0);
  // The image now decides the changer: the options are not needed any more.
  const Strings image = {"--image", Path("image").string()};
  testing::ProcessResult listed = Words(image, {"inventory"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("  Drive    0: Empty\n  Drive    1: Full : Tape ID " + Tag("TAPE01L6") +
                            " From Slot 1\nIE Slot    1: Empty\n"
                            "   Slot    1: Empty\n"),
            std::string::npos);
  // Home again, to the slot it came from; then the drive is empty.
  EXPECT_EQ(Words(image, {"dismount", "1"}).status, 0);
  EXPECT_EQ(Traced("a5"), Strings({"a5 00 00 00 00 02 10 00 00 00 00 00 | 0"}));
  testing::ProcessResult again = Words(image, {"dismount", "1"});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.out, "Drive 1 is not currently loaded.\n");
  EXPECT_TRUE(Traced("a5").empty());
  EXPECT_NE(testing::ReadFile(Path("image")).find("cartridge 4096 4096 TAPE01L6\n"),
            std::string::npos);
}

// Each failed step writes its banner and the command goes on; the run does not end in 0, and
// a command whose block or data range was refused does not go out.
TEST_F(ChangerCli, EveryStepOfTheChangerCommandsFailingInTurn) {
  struct Case {
    // Given to --fail as kind:n:step, making the n-th command of that kind fail at that step.
    std::string fail;
    Strings args;
    std::string banner;
    size_t sent;  // commands of the failing kind that went out
    int status;
  };
  const std::string cdb = "*********** ERROR Setting CDB ***********\n\n";
  const std::string range = "*********** ERROR Setting SG Entries ***********\n\n";
  const std::string timeout = "*********** ERROR Setting Timeout ***********\n\n";
  const std::string move =
      "*********** ERROR Executing MoveElement ***********\nError was e00002ca.\n";
  const std::string storage = "*********** ERROR Executing ReadElementStatus ***********\n\n";
  // Without the layout the status reads cover nothing, and the changer refuses them.
  const Case cases[] = {
      {"modesense:1:cdb", {"inv"}, cdb, 0, 5},
      {"modesense:1:range", {"inv"}, range, 0, 5},
      {"modesense:1:timeout", {"inv"}, timeout, 1, 2},
      {"modesense:1:execute",
       {"inv"},
       "*********** ERROR Executing ChangerSense ***********\n\n",
       0,
       5},
      {"readelementstatus:1:cdb", {"inv"}, cdb, 2, 2},
      {"readelementstatus:2:range", {"inv"}, range, 2, 2},
      {"readelementstatus:3:timeout", {"inv"}, timeout, 3, 2},
      {"readelementstatus:1:execute",
       {"inv"},
       "*********** ERROR Executing ReadDriveStatus ***********\n"
       "Error Code from ExecuteTaskSync was -536870198\nIE Slot    1: ",
       2,
       2},
      {"readelementstatus:2:execute", {"inv"}, storage, 2, 2},
      {"readelementstatus:3:execute", {"inv"}, storage, 2, 2},
      {"movemedium:1:cdb", {"mount", "1", "0"}, cdb, 0, 2},
      {"movemedium:1:timeout", {"tra", "1", "2"}, timeout, 1, 2},
      {"movemedium:1:execute", {"exp", "1"}, move, 0, 2},
      {"movemedium:1:execute", {"openport"}, move, 0, 2},
      {"initializeelementstatus:1:cdb", {"init"}, cdb, 0, 2},
      {"initializeelementstatus:1:timeout", {"init"}, timeout, 1, 2},
      {"initializeelementstatus:1:execute",
       {"init"},
       " Failed\n*********** ERROR Executing ReadElementStatus ***********\n\n",
       0,
       2},
  };
  // A refused block or data range keeps the command out of the trace. A refused timeout still lets
  // it go: modesense:1:timeout counts 1. An injected execution failure is not traced either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail + " " + c.args[0]);
    Strings options = kLibrary;
    options.insert(options.end(), {"--fail", c.fail});
    testing::ProcessResult result = Words(options, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.out.find(c.banner), std::string::npos) << result.out;
    // The kind is the text before the first colon. It picks the opcode that the command's trace
    // lines start with.
    const std::string kind = c.fail.substr(0, c.fail.find(':'));
    const char* opcode = kind == "modesense"           ? "1a"
                         : kind == "readelementstatus" ? "b8"
                         : kind == "movemedium"        ? "a5"
                                                       : "07";
    EXPECT_EQ(Traced(opcode).size(), c.sent);
  }
}

// The progress text belongs to the command, not to its execution: a refused block that keeps
// the command from going out still leaves it between the banner and " Complete.".
TEST_F(ChangerCli, InitializeShowsItsProgressWhenItsBlockIsRefused) {
  Strings options = kLibrary;
  options.insert(options.end(), {"--fail", "initializeelementstatus:1:cdb"});
  testing::ProcessResult result = Words(options, {"-v", "init"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out.rfind("*********** ERROR Setting CDB ***********\n\n"
                             "Initializing Element Status ... Complete.\n",
                             0),
            0u)
      << result.out;
  // The block was refused, so no 07h command appears in the trace.
  EXPECT_TRUE(Traced("07").empty());
}

// Without --changer the layout reads as all zero. The drive read asks for 0 elements from 0 with 0
// * 52 + 128 = 128 bytes, no port read is sent, and the slot read asks for 0 from 0. A verbose
// mount then fails drive 0 against 0 drives with status 2.
TEST_F(ChangerCli, WithoutAChangerTheLayoutIsEmptyAndTheReadsCoverNothing) {
  testing::ProcessResult result = Words({}, {"inventory"});
  EXPECT_EQ(result.status, 5);  // the drive refuses page 1Dh and the status reads
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Traced("b8"), Strings({"b8 14 00 00 00 00 00 00 00 80 00 00 | 128",
                                   "b8 12 00 00 00 00 00 08 00 00 00 00 | 524288"}));

  testing::ProcessResult mount = Words({}, {"-v", "mount", "1", "0"});
  EXPECT_EQ(mount.status, 2);
  EXPECT_NE(mount.out.find("Robots: 0 (0)\nDrives: 0 (0)\nTape Slots: 0 (1 - 0)\n"
                           "No Import/Export slots.\n"
                           "Drive argument (0) larger than available number of drives (0).\n"),
            std::string::npos)
      << mount.out;
}

}  // namespace
}  // namespace reelpipe
