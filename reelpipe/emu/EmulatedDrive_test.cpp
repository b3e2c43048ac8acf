/*
 * Tests the emulated drive through the same task interface the program uses. The fixture builds a
 * layer, attaches a trace and in-memory record stores on open, and sends each command as block,
 * range, time-out, then execution. The tests cover the layer's listing and refusals, then writes
 * and filemarks, early warning and overflow, injected faults, reads, spacing and locating, mode
 * select, unload, erase and format, two partitions, inquiry, log pages and a changer. Results are
 * judged by the sense bytes, the status, the transferred count, the drive's object listing and the
 * bytes kept in the store. Each Open builds a new layer, so a test that opens again starts on a
 * fresh cartridge.
 */
#include "emu/EmulatedDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "emu/EmulatedDriveLayer.h"
#include "platform/ResultCodes.h"
#include "testing/TestSupport.h"

namespace reelpipe::emu {
namespace {

// Holds what one command gave back: the result of the task step that stopped it, or of the
// execution, and what the drive reported.
struct Reply {
  int result = 0;
  uint32_t status = 0;
  SenseData sense{};
  uint64_t transferred = 0;

  // The sense key is the low four bits of byte 2. The flags function keeps the top three bits,
  // which the tests compare with the filemark, end-of-medium and incorrect-length flags.
  uint8_t key() const { return sense[2] & 0x0f; }
  uint8_t flags() const { return sense[2] & 0xe0; }
  // Reads bytes 3 to 6, most significant first. A negative residue reads back through a cast to
  // int32_t, as in the longer-record read.
  uint32_t information() const {
    return (uint32_t{sense[3]} << 24) | (uint32_t{sense[4]} << 16) | (uint32_t{sense[5]} << 8) |
           sense[6];
  }
  // key, ASC, ASCQ of a CHECK CONDITION
  std::tuple<int, int, int> check() const {
    // Fails the test unless the status is CHECK CONDITION, then gives key, ASC and ASCQ from bytes
    // 12 and 13 so cases compare as one tuple.
    EXPECT_EQ(status, kCheckCondition);
    return {key(), sense[12], sense[13]};
  }
};

// Sends commands the way the program does: one task, block, range, time-out, execution.
class DriveFixture : public ::testing::Test {
 protected:
  // Replaces any earlier layer. The prepare callback is attached before drive 0 is opened, so the
  // trace and stores are in place before the first command. store_ points at partition 0's store,
  // which the drive owns, and is reset whenever the factory makes a store for partition 0.
  void Open(DriveConfig config = {}, int drives = 1) {
    layer_ = std::make_unique<EmulatedDriveLayer>(drives, config);
    layer_->AttachOnOpen([this](EmulatedDrive& opened) {
      opened.SetTrace(&trace_);
      opened.SetStoreFactory([this](size_t partition) {
        auto store = std::make_unique<MemoryRecordStore>();
        if (partition == 0) store_ = store.get();
        return store;
      });
    });
    std::unique_ptr<DeviceInterface> device;
    ASSERT_EQ(layer_->OpenDeviceInterface(0, device), 0);
    ASSERT_EQ(device->ObtainExclusiveAccess(), 0);
    task_ = device->CreateSCSITask();
    ASSERT_TRUE(task_);
  }
  EmulatedDrive& drive() { return layer_->drive(0); }

  Reply Run(std::initializer_list<uint8_t> cdb, uint8_t* buffer = nullptr, uint32_t length = 0,
            Direction direction = Direction::None, uint32_t timeout = 60000) {
    std::vector<uint8_t> block(cdb);
    Reply reply;
    // Stops at the first step that returns nonzero, as the program does, and leaves the later
    // settings of the task as they were.
    if ((reply.result =
             task_->SetCommandDescriptorBlock(block.data(), static_cast<int>(block.size()))))
      return reply;
    if ((reply.result = task_->SetScatterGatherEntries(buffer, length, direction))) return reply;
    if ((reply.result = task_->SetTimeoutDuration(timeout))) return reply;
    reply.result = task_->ExecuteTaskSync(reply.sense, reply.status, reply.transferred);
    return reply;
  }

  // count: the blocks, or the record length; by default what the data make.
  Reply Write(std::vector<uint8_t>& data, bool fixed = false, int64_t count = -1) {
    // Fixed mode counts blocks: 131072 bytes at a block length of 512 give 256. Variable mode
    // counts the bytes of the one record.
    if (count < 0)
      count = static_cast<int64_t>(fixed ? data.size() / drive().blockLength() : data.size());
    // Byte 1 bit 0 selects fixed blocks, and the count takes bytes 2 to 4, most significant first.
    // An empty buffer is sent with no direction.
    return Run({0x0a, uint8_t(fixed ? 1 : 0), uint8_t(count >> 16), uint8_t(count >> 8),
                uint8_t(count), 0},
               data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()),
               data.empty() ? Direction::None : Direction::ToDevice);
  }
  Reply Filemarks(uint32_t count) {
    return Run({0x10, 0, uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), 0});
  }
  Reply ModeSense(std::vector<uint8_t>& data) {
    data.assign(255, 0);
    // Puts allocation length 0x10 in byte 4 against a 255-byte range, so a test can see the reply
    // stop at 16.
    return Run({0x1a, 0, 0x0f, 0, 0x10, 0}, data.data(), 255, Direction::FromDevice);
  }
  Reply RequestSense(std::vector<uint8_t>& data) {
    data.assign(32, 0);
    return Run({0x03, 0, 0, 0, 0x20, 0}, data.data(), 32, Direction::FromDevice);
  }
  Reply Read(std::vector<uint8_t>& data, uint32_t length, bool fixed = false, uint32_t count = 0) {
    data.assign(length, 0xee);
    // In variable mode the transfer length is the request itself in bytes. In fixed mode the
    // caller gives the block count.
    if (!fixed) count = length;
    return Run({0x08, uint8_t(fixed ? 1 : 0), uint8_t(count >> 16), uint8_t(count >> 8),
                uint8_t(count), 0},
               data.data(), length, Direction::FromDevice);
  }
  Reply Space(uint8_t code, int32_t count) {
    // A negative count goes out as its low 24 bits in two's complement, so -2 becomes ff ff fe.
    return Run({0x11, code, uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), 0});
  }
  uint32_t Position() {
    std::vector<uint8_t> data(20, 0);
    Run({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data.data(), 20, Direction::FromDevice);
    // Bytes 4 to 7 of the 20-byte reply hold the block number. The result of Run is not checked
    // here.
    return (uint32_t{data[4]} << 24) | (uint32_t{data[5]} << 16) | (uint32_t{data[6]} << 8) |
           data[7];
  }
  std::string Listing() {
    std::ostringstream out;
    drive().WriteListing(out);
    return out.str();
  }

  std::unique_ptr<EmulatedDriveLayer> layer_;
  std::unique_ptr<Task> task_;
  MemoryRecordStore* store_ = nullptr;
  std::ostringstream trace_;
};

std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> data(n);
  // Byte i is seed plus 7i, wrapping at 256, so different seeds give records that compare unequal.
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
  return data;
}

// ---- the layer ----

TEST(EmulatedLayer, ListsDrivesAndRefusesWhatARealSystemWould) {
  DriveConfig config;
  config.identity = {"ACME", "Reel 9", "0042"};
  EmulatedDriveLayer layer(3, config);
  std::vector<DriveIdentity> drives;
  ASSERT_EQ(layer.MatchTapeDrives(drives), 0);
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[2].vendor, "ACME");
  EXPECT_EQ(drives[2].product, "Reel 9");
  EXPECT_EQ(drives[2].revision, "0042");
  EXPECT_EQ(layer.drive(2).config().serial, "EMU0000002");

  std::unique_ptr<DeviceInterface> device;
  // Index 3 is one past the last of three drives. A refused open leaves the device null and
  // nothing selected.
  EXPECT_EQ(layer.OpenDeviceInterface(3, device), kResultNoDevice);
  EXPECT_EQ(layer.OpenDeviceInterface(-1, device), kResultNoDevice);
  EXPECT_FALSE(device);
  EXPECT_EQ(layer.selected(), -1);
  ASSERT_EQ(layer.OpenDeviceInterface(1, device), 0);
  EXPECT_EQ(layer.selected(), 1);
  EXPECT_EQ(device->ObtainExclusiveAccess(), 0);

  // Busy is read when a device is opened, so only devices opened after this call refuse exclusive
  // access.
  layer.SetBusy(true);
  ASSERT_EQ(layer.OpenDeviceInterface(0, device), 0);
  EXPECT_EQ(device->ObtainExclusiveAccess(), kResultExclusiveAccess);

  // With no drives, every index is out of range.
  EmulatedDriveLayer none(0, config);
  EXPECT_EQ(none.MatchTapeDrives(drives), 0);
  EXPECT_TRUE(drives.empty());
  EXPECT_EQ(none.OpenDeviceInterface(0, device), kResultNoDevice);
}

// ---- writer mode ----

TEST_F(DriveFixture, ModeSenseReportsDensityBlockLengthAndWriteProtect) {
  struct Case {
    uint32_t blockLength;
    uint8_t density;
    bool protect;
  };
  // The value 0x123456 fills all three bytes of the block length field.
  for (Case c : {Case{0, 0x58, false}, Case{512, 0x46, true}, Case{0x123456, 0x5b, false}}) {
    DriveConfig config;
    config.blockLength = c.blockLength;
    config.density = c.density;
    config.writeProtect = c.protect;
    Open(config);
    std::vector<uint8_t> data;
    Reply reply = ModeSense(data);
    ASSERT_EQ(reply.result, 0);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.transferred, 16u);  // the allocation length, not the range
    EXPECT_EQ(data[2] & 0x80, c.protect ? 0x80 : 0);
    // Byte 3 is the block descriptor length. The descriptor starts at byte 4 with the density and
    // ends with the block length in bytes 9 to 11, so the page asked for starts at byte 12.
    EXPECT_EQ(data[3], 8);
    EXPECT_EQ(data[4], c.density);
    EXPECT_EQ((uint32_t{data[9]} << 16) | (uint32_t{data[10]} << 8) | data[11], c.blockLength);
    EXPECT_EQ(data[12], 0x0f);
    EXPECT_EQ(data[16], 0);  // nothing beyond the 16 bytes asked for
  }
}

TEST_F(DriveFixture, RequestSenseShowsBeginningOfMediumAndWriteProtect) {
  Open();
  std::vector<uint8_t> data;
  Reply reply = RequestSense(data);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.transferred, 32u);
  EXPECT_EQ(data[0], 0x70);
  EXPECT_EQ(data[2], 0);
  // Byte 19 bit 0 is set while the position is at the beginning of the medium. Byte 20 bit 4
  // follows write protection.
  EXPECT_EQ(data[19] & 0x01, 1);
  EXPECT_EQ(data[20] & 0x10, 0);

  auto record = Bytes(100);
  ASSERT_EQ(Write(record).status, 0u);
  RequestSense(data);
  EXPECT_EQ(data[19] & 0x01, 0);

  DriveConfig protectedTape;
  protectedTape.writeProtect = true;
  Open(protectedTape);
  RequestSense(data);
  EXPECT_EQ(data[19] & 0x01, 1);
  EXPECT_EQ(data[20] & 0x10, 0x10);
}

TEST_F(DriveFixture, VariableWritesMakeOneRecordEachAndFilemarksFollow) {
  Open();
  auto a = Bytes(10240, 1), b = Bytes(4520, 9);
  Reply reply = Write(a);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.transferred, 10240u);
  EXPECT_EQ(Write(a).status, 0u);
  EXPECT_EQ(Write(b).status, 0u);
  EXPECT_EQ(Filemarks(1).status, 0u);
  EXPECT_EQ(Listing(), "record 10240\nrecord 10240\nrecord 4520\nfilemark\n");
  std::vector<uint8_t> expected = a;
  expected.insert(expected.end(), a.begin(), a.end());
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(store_->Bytes(), expected);
  // Position counts objects, so three records and one filemark put it at 4.
  EXPECT_EQ(drive().position(), 4u);
}

TEST_F(DriveFixture, FilemarkCountComesFromBytesTwoToFour) {
  Open();
  EXPECT_EQ(Filemarks(300).status, 0u);
  // A count of 300 needs bytes 3 and 4 of the count field. The 0x010000 below checks that byte 2
  // is read too.
  EXPECT_EQ(drive().ObjectCount(), 300u);
  EXPECT_TRUE(drive().ObjectAt(299).filemark);
  EXPECT_EQ(Filemarks(0).status, 0u);  // flushes only
  EXPECT_EQ(drive().ObjectCount(), 300u);
  EXPECT_EQ(Filemarks(0x010000).status, 0u);
  EXPECT_EQ(drive().ObjectCount(), 300u + 65536u);
}

TEST_F(DriveFixture, FixedBlockWritesMoveCountTimesBlockLength) {
  DriveConfig config;
  config.blockLength = 512;
  Open(config);
  auto data = Bytes(131072);
  Reply reply = Write(data, true, 256);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.transferred, 131072u);
  // Each of the 256 blocks becomes its own 512-byte record, and the store keeps their bytes in
  // order as one run.
  EXPECT_EQ(drive().ObjectCount(), 256u);
  EXPECT_EQ(drive().ObjectAt(255).length, 512u);
  EXPECT_EQ(store_->Bytes(), data);
}

TEST_F(DriveFixture, WritesThatCannotBeCarriedOutAreRefusedAndLeaveTheTape) {
  struct Case {
    const char* what;
    uint32_t blockLength;
    bool protect;
    size_t range;
    bool fixed;
    uint32_t count;
    std::tuple<int, int, int> sense;
  };
  // The cases are 4520 bytes against 8 blocks of 512 (4096), 4096 bytes against 9 blocks (4608),
  // 100 bytes against a record length of 99, and fixed blocks with no block length set. Each is
  // refused before any byte moves.
  const Case cases[] = {
      {"range longer than the blocks", 512, false, 4520, true, 8, {5, 0x24, 0}},
      {"range shorter than the blocks", 512, false, 4096, true, 9, {5, 0x24, 0}},
      {"variable length unlike the range", 0, false, 100, false, 99, {5, 0x24, 0}},
      {"fixed in variable-block mode", 0, false, 512, true, 1, {5, 0x24, 0}},
      {"write-protected", 0, true, 100, false, 100, {7, 0x27, 0}},
  };
  for (const Case& c : cases) {
    DriveConfig config;
    config.blockLength = c.blockLength;
    config.writeProtect = c.protect;
    Open(config);
    auto data = Bytes(c.range);
    Reply reply = Write(data, c.fixed, c.count);
    EXPECT_EQ(reply.check(), c.sense) << c.what;
    EXPECT_EQ(reply.transferred, 0u) << c.what;
    EXPECT_EQ(drive().ObjectCount(), 0u) << c.what;
    // Write protection refuses filemarks in the same way.
    if (c.protect) {
      EXPECT_EQ(Filemarks(1).check(), c.sense);
    }
  }
}

TEST_F(DriveFixture, EarlyWarningThenVolumeOverflowInVariableMode) {
  DriveConfig config;
  // Limits are counted in bytes of record data. The third 300-byte record brings the total to 900,
  // past the warning at 600 but inside the capacity of 1000.
  config.capacity = 1000;
  config.earlyWarning = 600;
  Open(config);
  auto record = Bytes(300);
  EXPECT_EQ(Write(record).status, 0u);  // 300
  EXPECT_EQ(Write(record).status, 0u);  // 600: at the warning, not past it

  Reply past = Write(record);  // 900
  // The record is written all the same. The warning comes as key 0, ASCQ 2 with the end-of-medium
  // flag, and all 300 bytes are transferred.
  EXPECT_EQ(past.check(), std::make_tuple(0, 0, 2));
  EXPECT_EQ(past.flags(), sense::kEom);
  EXPECT_EQ(past.transferred, 300u);
  // A filemark past the warning is also written with the same warning, as the listing below shows.
  EXPECT_EQ(Filemarks(1).check(), std::make_tuple(0, 0, 2));

  Reply overflow = Write(record);  // would be 1200
  // Another 300 bytes would make 1200, beyond 1000. Nothing is written, and information holds the
  // 300 bytes that were not.
  EXPECT_EQ(overflow.check(), std::make_tuple(0xd, 0, 2));
  EXPECT_EQ(overflow.flags(), sense::kEom);
  EXPECT_EQ(overflow.information(), 300u);
  EXPECT_EQ(overflow.transferred, 0u);
  EXPECT_EQ(Listing(), "record 300\nrecord 300\nrecord 300\nfilemark\n");

  std::vector<uint8_t> data;
  RequestSense(data);
  EXPECT_EQ(data[2] & sense::kEom, sense::kEom);

  // Past the physical end nothing fits any more, however short: no hole in the data.
  auto small = Bytes(100);
  // Once the partition has overflowed, even 100 bytes are refused, though 1000 minus 900 would
  // hold them. Information carries the count asked for: bytes for a record, marks for filemarks.
  Reply after = Write(small);
  EXPECT_EQ(after.check(), std::make_tuple(0xd, 0, 2));
  EXPECT_EQ(after.information(), 100u);
  Reply mark = Filemarks(2);
  EXPECT_EQ(mark.check(), std::make_tuple(0xd, 0, 2));
  EXPECT_EQ(mark.information(), 2u);
  EXPECT_EQ(drive().ObjectCount(), 4u);

  // Going back and writing again moves the end of data away from the physical end.
  Run({0x2b, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // The LOCATE above puts block address 1 in bytes 3 to 6. Writing there drops everything after
  // object 1 and moves the end of data off the physical end.
  EXPECT_EQ(Write(small).status, 0u);
  EXPECT_EQ(Listing(), "record 300\nrecord 100\n");
}

TEST_F(DriveFixture, FixedModeOverflowWritesTheBlocksThatFit) {
  DriveConfig config;
  config.blockLength = 100;
  config.capacity = 950;
  // Nine blocks of 100 fit in 950, while a tenth would need 1000.
  Open(config);
  auto data = Bytes(1200);
  Reply reply = Write(data, true, 12);
  EXPECT_EQ(reply.check(), std::make_tuple(0xd, 0, 2));
  EXPECT_EQ(reply.information(), 3u);  // blocks not written
  EXPECT_EQ(reply.transferred, 900u);
  EXPECT_EQ(drive().ObjectCount(), 9u);
  EXPECT_EQ(store_->Bytes(), std::vector<uint8_t>(data.begin(), data.begin() + 900));

  // The 50 bytes left lie beyond where the medium ended for the last block.
  auto last = Bytes(50);
  // The remaining 50 bytes would fit by count, but the fixed write has already reached the end.
  // This variable write is therefore refused too.
  EXPECT_EQ(Write(last, false).check(), std::make_tuple(0xd, 0, 2));
  EXPECT_EQ(drive().ObjectCount(), 9u);
}

// ---- fault injection ----

TEST_F(DriveFixture, InjectedCheckConditionHitsOnlyTheNthCommandOfItsKind) {
  DriveConfig config;
  // As the assertions show, each fault names the command kind, which command of that kind it hits,
  // and the key, ASC and ASCQ to report.
  config.checks = {*ParseCheckFault("write:2:3:0x0c:0"), *ParseCheckFault("write:3:0:0:2"),
                   *ParseCheckFault("modesense:1:6:0x28:0")};
  Open(config);
  auto record = Bytes(10);
  std::vector<uint8_t> data;
  Reply sense = ModeSense(data);
  EXPECT_EQ(sense.check(), std::make_tuple(6, 0x28, 0));
  EXPECT_EQ(sense.transferred, 0u);
  EXPECT_EQ(data[3], 0);  // refused: nothing sent
  EXPECT_EQ(ModeSense(data).status, 0u);

  EXPECT_EQ(Write(record).status, 0u);
  Reply refused = Write(record);
  EXPECT_EQ(refused.check(), std::make_tuple(3, 0x0c, 0));
  EXPECT_EQ(refused.sense[0], 0x70);
  // The sense is fixed-format: code 0x70 with an additional length of 10.
  EXPECT_EQ(refused.sense[7], 10);
  EXPECT_EQ(drive().ObjectCount(), 1u);  // a medium error writes nothing
  Reply warned = Write(record);
  EXPECT_EQ(warned.check(), std::make_tuple(0, 0, 2));
  EXPECT_EQ(drive().ObjectCount(), 2u);  // NO SENSE: the record is on tape
  EXPECT_EQ(Write(record).status, 0u);
}

TEST_F(DriveFixture, InjectedFailuresHitTheirStepOfTheNthCommandOnly) {
  // Each fault fails one step of the second filemark command. The first Filemarks call is command
  // one and goes through.
  for (auto [option, step] :
       {std::pair{"filemark:2:cdb", 0}, std::pair{"filemark:2:range", 1},
        std::pair{"filemark:2:timeout", 2}, std::pair{"filemark:2:execute", 3}}) {
    DriveConfig config;
    config.fails = {*ParseFailFault(option)};
    Open(config);
    EXPECT_EQ(Filemarks(1).result, 0) << option;
    uint8_t cdb[6] = {0x10, 0, 0, 0, 1, 0};
    // The steps are called one by one so each result can be seen. results[3] only fills the array;
    // the execute step is checked through executed.
    const int results[4] = {task_->SetCommandDescriptorBlock(cdb, 6),
                            task_->SetScatterGatherEntries(nullptr, 0, Direction::None),
                            task_->SetTimeoutDuration(300000), 0};
    SenseData sense{};
    uint32_t status = 0;
    uint64_t transferred = 0;
    const int executed = task_->ExecuteTaskSync(sense, status, transferred);
    // A refused step keeps the earlier setting, here the same filemark block. Execution therefore
    // still writes a filemark unless the execute step itself was failed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(results[i] != 0, i == step) << option << " step " << i;
    EXPECT_EQ(executed, step == 3 ? kResultIOError : 0) << option;
    // A command that did not run leaves no trace and no filemark.
    EXPECT_EQ(drive().ObjectCount(), step == 3 ? 1u : 2u) << option;
    // The fault hits the second command only, so the third filemark goes through.
    EXPECT_EQ(Filemarks(1).result, 0) << option;
  }
}

TEST_F(DriveFixture, TraceHasOneLinePerExecutedCommand) {
  DriveConfig config;
  config.fails = {*ParseFailFault("write:1:execute")};
  Open(config);
  std::vector<uint8_t> data;
  ModeSense(data);
  auto record = Bytes(10240);
  EXPECT_EQ(Write(record).result, kResultIOError);
  Write(record);
  Filemarks(1);
  // Each line is the command block in hex, then the range length. The write that failed at
  // execution is missing, and 10240 appears as 0x002800 in bytes 2 to 4.
  EXPECT_EQ(trace_.str(),
            "1a 00 0f 00 10 00 | 255\n"
            "0a 00 00 28 00 00 | 10240\n"
            "10 00 00 00 01 00 | 0\n");
}

// ---- positioning and reading ----

TEST_F(DriveFixture, ReadsRecordsFilemarksAndEndOfData) {
  Open();
  auto a = Bytes(100, 3), b = Bytes(50, 5);
  Write(a);
  Filemarks(1);
  Write(b);
  ASSERT_EQ(Run({0x01, 0, 0, 0, 0, 0}).status, 0u);  // REWIND
  EXPECT_EQ(Position(), 0u);

  std::vector<uint8_t> data;
  Reply exact = Read(data, 100);
  EXPECT_EQ(exact.status, 0u);
  EXPECT_EQ(exact.transferred, 100u);
  EXPECT_EQ(data, a);

  Reply mark = Read(data, 100);
  // A filemark reads as key 0, ASCQ 1 with the filemark flag, and the position moves past it to 2.
  EXPECT_EQ(mark.check(), std::make_tuple(0, 0, 1));
  EXPECT_EQ(mark.flags(), sense::kFilemark);
  EXPECT_EQ(Position(), 2u);

  Reply shortRecord = Read(data, 4096);  // a longer request meets a shorter record
  EXPECT_EQ(shortRecord.check(), std::make_tuple(0, 0, 0));
  EXPECT_EQ(shortRecord.flags(), sense::kIli);
  // Information is what was asked for minus what the record held: 4096 - 50 = 4046.
  EXPECT_EQ(shortRecord.information(), 4096u - 50u);
  EXPECT_EQ(shortRecord.transferred, 50u);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin()));

  Reply end = Read(data, 4096);
  // At the end of data the drive reports key 8, ASCQ 5, with nothing transferred.
  EXPECT_EQ(end.check(), std::make_tuple(8, 0, 5));
  EXPECT_EQ(end.transferred, 0u);
}

TEST_F(DriveFixture, LongerRecordsAndFixedBlockReads) {
  Open();
  auto big = Bytes(100, 4);
  Write(big);
  Run({0x01, 0, 0, 0, 0, 0});
  std::vector<uint8_t> data;
  // A record longer than the request: what fits, ILI, and a negative residue.
  Reply longer = Read(data, 60);
  EXPECT_EQ(longer.check(), std::make_tuple(0, 0, 0));
  EXPECT_EQ(longer.flags(), sense::kIli);
  EXPECT_EQ(static_cast<int32_t>(longer.information()), -40);
  EXPECT_EQ(longer.transferred, 60u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), big.begin()));
  EXPECT_EQ(Position(), 1u);  // past the whole record
  // SILI hides a shorter record, never a longer one.
  Run({0x01, 0, 0, 0, 0, 0});
  data.assign(200, 0);
  // Byte 1 value 2 sets SILI, so a 100-byte record under a 200-byte request gives a plain good
  // status.
  EXPECT_EQ(Run({0x08, 2, 0, 0, 200, 0}, data.data(), 200, Direction::FromDevice).status, 0u);
  Run({0x01, 0, 0, 0, 0, 0});
  // A 50-byte request under the same 100-byte record still reports ILI.
  EXPECT_EQ(Run({0x08, 2, 0, 0, 50, 0}, data.data(), 200, Direction::FromDevice).flags(),
            sense::kIli);

  DriveConfig config;
  config.blockLength = 10;
  Open(config);
  auto blocks = Bytes(30, 8);
  auto one = Bytes(10, 9);
  // Three 10-byte blocks, a filemark and one block make objects 0 to 4.
  Write(blocks, true);
  Filemarks(1);
  Write(one, true);
  Run({0x01, 0, 0, 0, 0, 0});
  // Five blocks asked for: three read, then the filemark, the position after it.
  Reply mark = Read(data, 50, true, 5);
  EXPECT_EQ(mark.check(), std::make_tuple(0, 0, 1));
  EXPECT_EQ(mark.flags(), sense::kFilemark);
  // Information counts the blocks not read: 5 asked and 3 read leaves 2.
  EXPECT_EQ(mark.information(), 2u);
  EXPECT_EQ(mark.transferred, 30u);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), data.begin()));
  EXPECT_EQ(Position(), 4u);
  Reply end = Read(data, 30, true, 3);  // one block left before the end of data
  EXPECT_EQ(end.check(), std::make_tuple(8, 0, 5));
  // One of three blocks is read before the end of data, so 2 are left unread and 10 bytes move.
  EXPECT_EQ(end.information(), 2u);
  EXPECT_EQ(end.transferred, 10u);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), data.begin()));

  // A block of another length than the drive's is an incorrect length.
  std::vector<uint8_t> list = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0, 5};
  // The list is a 4-byte header whose byte 3 announces an 8-byte block descriptor, with block
  // length 5 in bytes 9 to 11. Byte 4 of the command block gives the list length, 12.
  Run({0x15, 0x10, 0, 0, 12, 0}, list.data(), 12, Direction::ToDevice);
  Run({0x01, 0, 0, 0, 0, 0});
  Reply wrong = Read(data, 10, true, 2);
  EXPECT_EQ(wrong.flags(), sense::kIli);
  // Each record is 10 bytes against a block length of 5, so the first block already fails. None of
  // the 2 blocks is read and nothing is transferred.
  EXPECT_EQ(wrong.information(), 2u);
  EXPECT_EQ(wrong.transferred, 0u);
}

TEST_F(DriveFixture, SpacingAndLocatingFollowTheFilemarks) {
  Open();
  auto r = Bytes(10);
  // r r F r F F r
  Write(r), Write(r), Filemarks(1), Write(r), Filemarks(2), Write(r);
  // Objects 0 to 6 are laid out as above, with filemarks at 2, 4 and 5 and the end of data at 7.
  Run({0x01, 0, 0, 0, 0, 0});
  EXPECT_EQ(Space(1, 1).status, 0u);  // past the first filemark
  EXPECT_EQ(Position(), 3u);
  EXPECT_EQ(Space(1, 2).status, 0u);
  EXPECT_EQ(Position(), 6u);
  EXPECT_EQ(Space(1, -2).status, 0u);  // backwards: ends before the filemark
  EXPECT_EQ(Position(), 4u);
  // From position 4 only the filemarks at 4 and 5 lie ahead. Spacing over 5 filemarks reaches the
  // end of data at 7.
  EXPECT_EQ(Space(1, 5).check(), std::make_tuple(8, 0, 5));
  EXPECT_EQ(Position(), 7u);
  EXPECT_EQ(Space(0, -1).status, 0u);
  EXPECT_EQ(Position(), 6u);
  Reply blocks = Space(0, -3);  // meets a filemark after none of its blocks
  EXPECT_EQ(blocks.check(), std::make_tuple(0, 0, 1));
  // Object 5 is a filemark, so none of the 3 blocks is spaced. Information is 3, and the position
  // ends at 5, before that filemark.
  EXPECT_EQ(blocks.information(), 3u);
  EXPECT_EQ(Position(), 5u);
  Reply begin = Space(1, -9);
  // Backward spacing that runs out at the beginning reports key 0, ASCQ 4 and leaves position 0.
  EXPECT_EQ(begin.check(), std::make_tuple(0, 0, 4));
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(Space(3, 0).status, 0u);  // end of data
  EXPECT_EQ(Position(), 7u);

  EXPECT_EQ(Run({0x2b, 0, 0, 0, 0, 0, 2, 0, 0, 0}).status, 0u);  // LOCATE 2
  EXPECT_EQ(Position(), 2u);
  // A block beyond the end of data leaves the position at the end of data, 7.
  EXPECT_EQ(Run({0x2b, 0, 0, 0, 0, 0, 9, 0, 0, 0}).check(), std::make_tuple(8, 0, 5));
  EXPECT_EQ(Position(), 7u);
  // Byte 1 value 2 asks for a partition change, to partition 1 in byte 8, but this drive has one
  // partition.
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 1, 0}).check(), std::make_tuple(5, 0x24, 0));

  // Writing in the middle makes that the end of data.
  Run({0x2b, 0, 0, 0, 0, 0, 3, 0, 0, 0});
  // The filemark written at 3 first drops objects 3 to 6.
  Filemarks(1);
  EXPECT_EQ(Listing(), "record 10\nrecord 10\nfilemark\nfilemark\n");
}

TEST_F(DriveFixture, ModeSelectChangesTheBlockLengthThatWritesUse) {
  Open();
  std::vector<uint8_t> list = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0x02, 0x00};
  // Block length 0x0200 = 512 sits in bytes 10 and 11 of the descriptor.
  EXPECT_EQ(Run({0x15, 0x10, 0, 0, 12, 0}, list.data(), 12, Direction::ToDevice).status, 0u);
  EXPECT_EQ(drive().blockLength(), 512u);
  std::vector<uint8_t> data;
  ModeSense(data);
  EXPECT_EQ(data[10], 0x02);
  auto blocks = Bytes(1024);
  EXPECT_EQ(Write(blocks, true, 2).status, 0u);
  EXPECT_EQ(Listing(), "record 512\nrecord 512\n");
  std::vector<uint8_t> bad = {0, 0, 0x10, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  // A block descriptor length of 5 is refused with ASC 0x26, not the 0x24 that the command-block
  // field errors give.
  EXPECT_EQ(Run({0x15, 0x10, 0, 0, 12, 0}, bad.data(), 12, Direction::ToDevice).check(),
            std::make_tuple(5, 0x26, 0));
}

TEST_F(DriveFixture, UnloadLeavesNoMediumUntilLoaded) {
  Open();
  auto r = Bytes(10);
  Write(r);
  EXPECT_EQ(Run({0x1b, 0, 0, 0, 0, 0}).status, 0u);  // unload
  // Byte 4 bit 0 clear unloads. TEST UNIT READY and writes then report key 2, ASC 0x3a.
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}).check(), std::make_tuple(2, 0x3a, 0));
  EXPECT_EQ(Write(r).check(), std::make_tuple(2, 0x3a, 0));
  EXPECT_EQ(Run({0x1b, 0, 0, 0, 1, 0}).status, 0u);  // load
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}).status, 0u);
  // Loading returns to the beginning of the partition.
  EXPECT_EQ(Position(), 0u);
  // Retension with HOLD but without LOAD: the medium is unloaded, only not ejected.
  Run({0x2b, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(Run({0x1b, 0, 0, 0, 0x0a, 0}).status, 0u);
  EXPECT_FALSE(drive().loaded());
  EXPECT_EQ(Run({0x01, 0, 0, 0, 0, 0}).check(), std::make_tuple(2, 0x3a, 0));
  EXPECT_EQ(Run({0x1b, 0, 0, 0, 0x03, 0}).status, 0u);  // retension and load
  // Loading with retension starts again at object 0, though the medium was unloaded at object 1.
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(Listing(), "record 10\n");  // unloading keeps the data
}

TEST_F(DriveFixture, EraseAndFormatClearTheTapeFromThePosition) {
  Open();
  auto r = Bytes(10);
  Write(r), Write(r), Filemarks(1);
  Run({0x2b, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // Erase with byte 1 bit 0 set, from object 1, drops the second record and the filemark along
  // with their bytes in the store.
  EXPECT_EQ(Run({0x19, 1, 0, 0, 0, 0}).status, 0u);
  EXPECT_EQ(Listing(), "record 10\n");
  EXPECT_EQ(store_->Bytes().size(), 10u);
  // Formatting starts at the beginning of partition 0 only.
  EXPECT_EQ(Run({0x04, 0, 0, 0, 0, 0}).check(), std::make_tuple(5, 0x3b, 0x0c));
  // Byte 2 value 3 is refused as a bad field. The plain format just above is refused for its
  // position, object 1 after the erase.
  EXPECT_EQ(Run({0x04, 0, 3, 0, 0, 0}).check(), std::make_tuple(5, 0x24, 0));
  Run({0x01, 0, 0, 0, 0, 0});
  // After rewinding to object 0 of partition 0, the format empties the partition and its store.
  EXPECT_EQ(Run({0x04, 0, 0, 0, 0, 0}).status, 0u);
  EXPECT_EQ(drive().ObjectCount(), 0u);
  EXPECT_TRUE(store_->Bytes().empty());
}

TEST_F(DriveFixture, TwoPartitionsKeepTheirOwnRecordsUntilADefaultFormat) {
  DriveConfig config;
  config.partitions = 2;
  Open(config);
  auto a = Bytes(10, 1), b = Bytes(20, 2);
  Write(a), Filemarks(1);
  // The tuple holds byte 0 bit 7, the partition in byte 1 and the low byte of the block number in
  // byte 7. In the readings below, bit 7 is set at block 0.
  auto readPosition = [&] {
    std::vector<uint8_t> data(20, 0);
    Run({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data.data(), 20, Direction::FromDevice);
    return std::make_tuple(data[0] & 0x80, int{data[1]}, int{data[7]});
  };
  EXPECT_EQ(readPosition(), std::make_tuple(0, 0, 2));

  // Changing partition lands on its block 0, whatever the position in the other.
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 1, 0}).status, 0u);
  // LOCATE with byte 1 value 2 and partition 1 in byte 8 lands on block 0 of partition 1.
  EXPECT_EQ(readPosition(), std::make_tuple(0x80, 1, 0));
  std::vector<uint8_t> data;
  EXPECT_EQ(Read(data, 100).check(), std::make_tuple(8, 0, 5));  // blank
  Write(b);
  Run({0x01, 0, 0, 0, 0, 0});  // rewinds the current partition
  EXPECT_EQ(readPosition(), std::make_tuple(0x80, 1, 0));
  EXPECT_EQ(Read(data, 20).status, 0u);
  EXPECT_EQ(data, b);
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 1, 0, 0, 0}).status, 0u);  // partition 0, block 1
  // Partition 0, block 1 in bytes 3 to 6, and bit 7 clears away from block 0.
  EXPECT_EQ(readPosition(), std::make_tuple(0, 0, 1));
  // Partition 2 does not exist on a two-partition cartridge.
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 2, 0}).check(), std::make_tuple(5, 0x24, 0));
  EXPECT_EQ(Listing(), "partition 0\nrecord 10\nfilemark\npartition 1\nrecord 20\n");

  // A default format from the beginning of partition 0 leaves one empty partition.
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 1, 0}).status, 0u);
  // Block 0 of partition 1 is not the beginning of partition 0, so the format is refused.
  EXPECT_EQ(Run({0x04, 0, 0, 0, 0, 0}).check(), std::make_tuple(5, 0x3b, 0x0c));
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 0, 0}).status, 0u);
  EXPECT_EQ(Run({0x04, 0, 0, 0, 0, 0}).status, 0u);
  // The default format removes partition 1.
  EXPECT_EQ(drive().partitions().size(), 1u);
  EXPECT_EQ(Listing(), "");
  // Partition 1 stays gone until the format with byte 2 value 1 below.
  EXPECT_EQ(Run({0x2b, 2, 0, 0, 0, 0, 0, 0, 1, 0}).check(), std::make_tuple(5, 0x24, 0));
  // Partitioning gives the second one back, empty.
  EXPECT_EQ(Run({0x04, 0, 1, 0, 0, 0}).status, 0u);
  EXPECT_EQ(Listing(), "partition 0\npartition 1\n");
}

TEST_F(DriveFixture, InjectedTaskStatusMeansTheCommandNeverRan) {
  DriveConfig config;
  // As the assertions show, writes 2 and 3 get task status 0x18 and the first filemark gets status
  // 8.
  config.statuses = {*ParseStatusFault("write:2-3:0x18"), *ParseStatusFault("filemark:1:8")};
  Open(config);
  auto record = Bytes(10);
  EXPECT_EQ(Write(record).status, 0u);
  for (int i = 0; i < 2; ++i) {
    Reply conflict = Write(record);
    EXPECT_EQ(conflict.status, 0x18u);
    EXPECT_EQ(conflict.transferred, 0u);
    // There is no sense data, no transfer and no record. The listing below holds only the first
    // and fourth writes.
    EXPECT_EQ(conflict.sense, SenseData{});
  }
  EXPECT_EQ(Filemarks(1).status, 8u);
  EXPECT_EQ(Write(record).status, 0u);
  EXPECT_EQ(Filemarks(1).status, 0u);
  EXPECT_EQ(Listing(), "record 10\nrecord 10\nfilemark\n");
  const std::string trace = trace_.str();
  // Four writes and two filemarks reach the trace, including the three commands whose status was
  // injected.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6);  // they were sent all the same
}

TEST_F(DriveFixture, UnloadedAtStartAndARawTapeAlertPage) {
  DriveConfig config;
  config.unloaded = true;
  // These nine bytes are returned as they are, in place of a page built from tapeAlerts.
  config.alertPage = std::vector<uint8_t>{0x2e, 0, 0xff, 0xff, 0, 1, 0, 1, 1};
  Open(config);
  const std::tuple<int, int, int> notReady{2, 0x3a, 0};
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}).check(), notReady);
  EXPECT_EQ(Run({0x01, 0, 0, 0, 0, 0}).check(), notReady);
  EXPECT_EQ(Run({0x11, 1, 0, 0, 1, 0}).check(), notReady);
  EXPECT_EQ(Run({0x2b, 0, 0, 0, 0, 0, 0, 0, 0, 0}).check(), notReady);
  EXPECT_EQ(Run({0x19, 0, 0, 0, 0, 0}).check(), notReady);
  std::vector<uint8_t> data(324, 0);
  // LOG SENSE for page 0x2e with allocation length 0x0144, which is 324 bytes. Only the 9 bytes of
  // the page come back.
  Reply page =
      Run({0x4d, 0, 0x2e, 0, 0, 0, 0, 0x01, 0x44, 0}, data.data(), 324, Direction::FromDevice);
  EXPECT_EQ(page.status, 0u);  // log pages need no medium
  EXPECT_EQ(page.transferred, 9u);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 9), *config.alertPage);
  // Loading makes the medium ready.
  EXPECT_EQ(Run({0x1b, 0, 0, 0, 1, 0}).status, 0u);
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}).status, 0u);
}

TEST_F(DriveFixture, InquiryGivesIdentityAndSerialNumber) {
  DriveConfig config;
  config.identity = {"ABC", "Streamer", "12"};
  config.serial = "SN12345678";
  Open(config);
  std::vector<uint8_t> data(36, 0);
  Reply standard = Run({0x12, 0, 0, 0, 36, 0}, data.data(), 36, Direction::FromDevice);
  EXPECT_EQ(standard.status, 0u);
  EXPECT_EQ(standard.transferred, 36u);
  EXPECT_EQ(data[0], 0x01);
  // Vendor, product and revision fill bytes 8 to 35, padded with spaces to 8, 16 and 4 characters.
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 36), "ABC     Streamer        12  ");
  data.assign(36, 0);
  // Byte 1 bit 0 with page 0x80 returns a 4-byte header and the 10-character serial, 14 bytes in
  // all.
  Reply serial = Run({0x12, 1, 0x80, 0, 36, 0}, data.data(), 36, Direction::FromDevice);
  EXPECT_EQ(serial.transferred, 14u);
  EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 14), "SN12345678");
  // The same page code without byte 1 bit 0 is refused.
  EXPECT_EQ(Run({0x12, 0, 0x80, 0, 36, 0}, data.data(), 36, Direction::FromDevice).check(),
            std::make_tuple(5, 0x24, 0));
  // A changer command on a drive without a changer is refused with ASC 0x20.
  EXPECT_EQ(Run({0xa5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).check(), std::make_tuple(5, 0x20, 0));
}

// Pairs of element address and volume tag, from which the test support builds the changer
// configuration.
DriveConfig Library() { return testing::Library({{0x1000, "TAPE01L6"}, {0x1002, ""}}); }

TEST_F(DriveFixture, ChangerReportsItsElementLayout) {
  Open(Library());
  std::vector<uint8_t> data(136, 0);
  // Page 0x1d starts after the 4-byte header and the block descriptor whose length byte 3 gives.
  Reply reply = Run({0x1a, 0, 0x1d, 0, 0x88, 0}, data.data(), 136, Direction::FromDevice, 300000);
  ASSERT_EQ(reply.status, 0u);
  const uint8_t* page = &data[4 + data[3]];
  EXPECT_EQ(page[0], 0x1d);
  // Each field is two bytes, most significant first: a first address and a count for transports,
  // slots, ports and drives.
  auto field = [&](int at) { return (page[at] << 8) | page[at + 1]; };
  EXPECT_EQ(field(4), 1);       // transports
  EXPECT_EQ(field(6), 0x1000);  // first slot
  EXPECT_EQ(field(8), 24);
  EXPECT_EQ(field(10), 16);  // first port
  EXPECT_EQ(field(12), 1);
  EXPECT_EQ(field(14), 1);  // first drive
  EXPECT_EQ(field(16), 2);

  Open();  // a drive without a changer has no such page and no changer commands
  EXPECT_EQ(Run({0x1a, 0, 0x1d, 0, 0x88, 0}, data.data(), 136, Direction::FromDevice).check(),
            std::make_tuple(5, 0x24, 0));
  // Command 0xb8 is refused as an unsupported command, not as a bad field.
  EXPECT_EQ(Run({0xb8, 0x12, 0x10, 0, 0, 0x18, 0, 0x08, 0, 0, 0, 0}, data.data(), 136,
                Direction::FromDevice)
                .check(),
            std::make_tuple(5, 0x20, 0));
}

TEST_F(DriveFixture, ChangerCommandsReachTheChanger) {
  Open(Library());
  std::vector<uint8_t> data(256, 0);
  auto move = [&](uint16_t from, uint16_t to) {
    // The source element goes in bytes 4 and 5, the destination in bytes 6 and 7.
    return Run({0xa5, 0, 0, 0, uint8_t(from >> 8), uint8_t(from), uint8_t(to >> 8), uint8_t(to), 0,
                0, 0, 0});
  };
  // Element 2 lies within the two drive elements that start at 1, so the tape from slot 0x1000
  // goes to a drive.
  EXPECT_EQ(move(0x1000, 2).status, 0u);
  EXPECT_EQ(drive().TapeIn(2), std::optional<std::string>("TAPE01L6"));
  // Element status starts at 0x1000 for 0x18 = 24 elements, with allocation length 0xff in bytes 7
  // to 9. Bytes 2 and 3 of the reply give 24 back.
  EXPECT_EQ(Run({0xb8, 0x12, 0x10, 0, 0, 0x18, 0, 0, 0xff, 0, 0, 0}, data.data(), 255,
                Direction::FromDevice)
                .status,
            0u);
  EXPECT_EQ((data[2] << 8) | data[3], 24);
  EXPECT_EQ(Run({0x07, 0, 0, 0, 0, 0}).status, 0u);  // the inventory is always known
}

}  // namespace
}  // namespace reelpipe::emu
