/*
 * Defines one CommandSpec row for each SCSI command the program sends and lists them all for
 * CommandTable(). A row fixes the opcode, command block length, data direction, timeout in
 * milliseconds, whether sense is recorded and what a failure does. It also gives the message for
 * each step that can fail: setting the command block, the data range or the timeout, executing,
 * and allocating. The builders start every command from one of these rows, so rows may share an
 * opcode and still differ in timeout or messages. Rows made by copying another row rely on that
 * row being defined above them in this file.
 */
#include "CommandTable.h"

#include "OperationCodes.h"

namespace reelpipe {
namespace commands {

// A failure here exits with status 1 instead of going on. Sense is not recorded, since REQUEST
// SENSE is itself the command that fetches it.
const CommandSpec kRequestSense{
    .opcode = op::kRequestSense,
    .name = "REQUEST SENSE",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 60000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::ExitWith1,
    .cdbFailed = {"Could not set SCSI CDB for command."},
    .rangeFailed = {"Scatter-Gather segment assignment failed."},
    .timeoutFailed = {"Request Sense: Unable to set command timeout."},
    .executeFailed = {"Request Sense: SCSI Request Sense call falied."},
};

// 900000 ms gives a write 15 minutes. A failure exits with status 2; this is the only row that
// does.
const CommandSpec kWrite{
    .opcode = op::kWrite6,
    .name = "WRITE(6)",
    .cdbLength = 6,
    .direction = Direction::ToDevice,
    .timeoutMs = 900000,
    .timeoutBeforeRange = true,
    .recordsSense = true,
    .onFailure = OnFailure::ExitWith2,
    .cdbFailed = {"Unable to configure SCSI CDB"},
    .rangeFailed = {"Unable to configure SG Entries for SCSI task"},
    .timeoutFailed = {"Unable to set SCSI timeout for command"},
    .executeFailed = {"Unable to execute SCSI write command - ", true},
};

// There is no rangeFailed text, as the row moves no data.
const CommandSpec kWriteFilemarks{
    .opcode = op::kWriteFilemarks6,
    .name = "WRITE FILEMARKS(6)",
    .cdbLength = 6,
    .direction = Direction::None,
    .timeoutMs = 300000,
    .timeoutBeforeRange = true,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = {"*********** ERROR Setting CDB ***********"},
    .timeoutFailed = {"*********** ERROR Setting Timeout ***********"},
    .executeFailed = {"*********** ERROR Executing Task ***********"},
};

// Like REQUEST SENSE, it exits with status 1 on failure and records no sense.
const CommandSpec kModeSense{
    .opcode = op::kModeSense6,
    .name = "MODE SENSE(6)",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::ExitWith1,
    .cdbFailed = {"Mode Sense: *********** ERROR Setting CDB ***********"},
    .rangeFailed = {"Mode Sense: *********** ERROR Setting SG Entries ***********"},
    .timeoutFailed = {"Mode Sense: *********** ERROR Setting Timeout ***********"},
    .executeFailed = {"Mode Sense: *********** ERROR Executing Task ***********"},
};

namespace {

constexpr const char* kSettingCdb = "*********** ERROR Setting CDB ***********";
constexpr const char* kSettingRange = "*********** ERROR Setting SG Entries ***********";
constexpr const char* kSettingTimeout = "*********** ERROR Setting Timeout ***********";
constexpr const char* kExecuting = "*********** ERROR Executing Task ***********";
constexpr const char* kExecutingInquiry = "*********** ERROR Executing Inquiry ***********";
constexpr const char* kMallocing = "*********** ERROR Mallocing IOVirtualRange ***********";

// The tape commands that move no data differ only in these.
constexpr CommandSpec NoDataCommand(uint8_t opcode, const char* name,
                                    std::optional<uint32_t> timeoutMs, MessageStream stream) {
  // Every row built here records sense, goes on after a failure banner and has no range text. A
  // missing timeout also leaves timeoutFailed null, as in the two LOCATE rows.
  return CommandSpec{
      .opcode = opcode,
      .name = name,
      .cdbLength = op::CdbLength(opcode),
      .direction = Direction::None,
      .timeoutMs = timeoutMs,
      .timeoutBeforeRange = false,
      .recordsSense = true,
      .onFailure = OnFailure::BannerAndGoOn,
      .stream = stream,
      .cdbFailed = {kSettingCdb},
      .timeoutFailed = {timeoutMs ? kSettingTimeout : nullptr},
      .executeFailed = {kExecuting},
  };
}

}  // namespace

// Its banners go to standard error, and a failed execution also prints the ExecuteTaskSync return
// code through detail.
const CommandSpec kTestUnitReady{
    .opcode = op::kTestUnitReady,
    .name = "TEST UNIT READY",
    .cdbLength = 6,
    .direction = Direction::None,
    .timeoutMs = 60000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Err,
    .cdbFailed = {"Test Unit Ready: *********** ERROR Setting CDB ***********"},
    .timeoutFailed = {"Test Unit Ready: *********** ERROR Setting Timeout ***********"},
    .executeFailed = {.text = "Test Unit Ready: *********** ERROR Executing TestUnitReady "
                              "***********",
                      .detail = "Error code from ExecuteTaskSync was %d\n",
                      .end = "\n"},
};

// Its allocation failure message goes to standard error, while its other messages go to standard
// output.
const CommandSpec kInquiry{
    .opcode = op::kInquiry,
    .name = "INQUIRY",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 60000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {kExecutingInquiry},
    .allocFailed = {.text = kMallocing, .stream = MessageStream::Err},
};

// A drive without the serial number page refuses it; that is no failure of the inquiry.
const CommandSpec kInquirySerialNumber = [] {
  // This is a copy of the INQUIRY row, so kInquiry must be initialised first. That holds here
  // because, within one file, it is defined above.
  CommandSpec row = kInquiry;
  row.name = "INQUIRY, unit serial number page";
  row.recordsSense = false;
  return row;
}();

// The row has no timeout value and therefore no timeout message.
const CommandSpec kReadPosition{
    .opcode = op::kReadPosition,
    .name = "READ POSITION",
    .cdbLength = 10,
    .direction = Direction::FromDevice,
    .timeoutMs = std::nullopt,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .executeFailed = {kExecuting},
    .allocFailed = {kMallocing},
};

// Retension decodes its CHECK CONDITION through TEST UNIT READY instead.
const CommandSpec kRetension = [] {
  // Retension is sent as LOAD UNLOAD, with the RETEN and HOLD bits its builder sets, and is
  // allowed 30 minutes.
  CommandSpec row =
      NoDataCommand(op::kLoadUnload, "LOAD UNLOAD, retension", 1800000, MessageStream::Err);
  row.recordsSense = false;
  return row;
}();

// 1200000 ms allows 20 minutes for a rewind.
const CommandSpec kRewind = NoDataCommand(op::kRewind, "REWIND", 1200000, MessageStream::Err);

// Together with READ, WRITE and WRITE FILEMARKS, this is one of the four rows with
// timeoutBeforeRange set.
const CommandSpec kModeSelect{
    .opcode = op::kModeSelect6,
    .name = "MODE SELECT(6)",
    .cdbLength = 6,
    .direction = Direction::ToDevice,
    .timeoutMs = 60000,
    .timeoutBeforeRange = true,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Err,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {kExecuting},
    .allocFailed = {kMallocing},
};

const CommandSpec kFormatMedium =
    NoDataCommand(op::kFormatMedium, "FORMAT MEDIUM", 1200000, MessageStream::Err);

// Both LOCATE rows share one opcode and neither has a timeout. Only their builders tell partition
// from block.
const CommandSpec kLocatePartition =
    NoDataCommand(op::kLocate10, "LOCATE(10), partition", std::nullopt, MessageStream::Out);

const CommandSpec kLocateBlock =
    NoDataCommand(op::kLocate10, "LOCATE(10), block", std::nullopt, MessageStream::Out);

// A read gets only 60 seconds, against 15 minutes for a write. Its allocation message goes to
// standard output, while its banners go to standard error.
const CommandSpec kRead{
    .opcode = op::kRead6,
    .name = "READ(6)",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 60000,
    .timeoutBeforeRange = true,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Err,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {kExecuting},
    .allocFailed = {.text = kMallocing, .stream = MessageStream::Out},
};

const CommandSpec kEraseShort =
    NoDataCommand(op::kErase6, "ERASE(6), short", 300000, MessageStream::Out);

// It has the same opcode as the short erase, but 14400000 ms allows a long erase 4 hours instead
// of 5 minutes.
const CommandSpec kEraseLong =
    NoDataCommand(op::kErase6, "ERASE(6), long", 14400000, MessageStream::Out);

const CommandSpec kSpaceFilemarks =
    NoDataCommand(op::kSpace6, "SPACE(6), filemarks", 1200000, MessageStream::Out);

const CommandSpec kSpaceEndOfData =
    NoDataCommand(op::kSpace6, "SPACE(6), end of data", 1200000, MessageStream::Out);

// Load and unload record 1 or 0 themselves, whatever the sense says.
const CommandSpec kLoad{
    .opcode = op::kLoadUnload,
    .name = "LOAD UNLOAD, load",
    .cdbLength = 6,
    .direction = Direction::None,
    .timeoutMs = 1200000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {"Load: *********** ERROR Setting CDB ***********"},
    .timeoutFailed = {"Load: *********** ERROR Setting Timeout ***********"},
    .executeFailed = {"Load: *********** ERROR Executing Task ***********"},
};

// It shares its opcode with the load and retension rows. Byte 4 of the command block, set by their
// builders, is what tells them apart.
const CommandSpec kUnload{
    .opcode = op::kLoadUnload,
    .name = "LOAD UNLOAD, unload",
    .cdbLength = 6,
    .direction = Direction::None,
    .timeoutMs = 1200000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {"Unload: *********** ERROR Setting CDB ***********"},
    .timeoutFailed = {"Unload: *********** ERROR Setting Timeout ***********"},
    .executeFailed = {"Unload: *********** ERROR Executing Task ***********"},
};

// This is the only row that goes on after a plain message with a line end rather than a banner.
// Its messages go to standard error.
const CommandSpec kLogSenseTapeAlert{
    .opcode = op::kLogSense,
    .name = "LOG SENSE, TapeAlert page",
    .cdbLength = 10,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::MessageAndGoOn,
    .stream = MessageStream::Err,
    .lineEnd = "\n",
    .cdbFailed = {"unable to configure the SCSI command (Request Tape Alert)."},
    .rangeFailed = {"Request Tape Alert: *********** ERROR Setting SG Entries ***********"},
    .timeoutFailed = {"Request Tape Alert: *********** ERROR Setting Timeout ***********"},
    .executeFailed = {"Request Tape Alert: *********** ERROR Executing Task ***********"},
};

// The changer commands write their banners on standard output and go on.
constexpr StepText kMoveFailed{.text = "*********** ERROR Executing MoveElement ***********",
                               .detail = "Error was %x.\n",
                               .end = "\n"};

// It has the same opcode as kModeSense, but a failure records sense and goes on instead of
// exiting.
const CommandSpec kChangerSense{
    .opcode = op::kModeSense6,
    .name = "MODE SENSE(6), element address assignment",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {"*********** ERROR Executing ChangerSense ***********"},
};

// It shares its opcode and settings with kReadElementStatus. The two rows differ only in name and
// in the execute message, which here adds the ExecuteTaskSync code.
const CommandSpec kReadDriveStatus{
    .opcode = op::kReadElementStatus,
    .name = "READ ELEMENT STATUS, drives",
    .cdbLength = 12,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {.text = "*********** ERROR Executing ReadDriveStatus ***********",
                      .detail = "Error Code from ExecuteTaskSync was %d\n",
                      .end = "\n"},
    .allocFailed = {kMallocing},
};

// The execute banner carries no detail line, unlike the drive-status row.
const CommandSpec kReadElementStatus{
    .opcode = op::kReadElementStatus,
    .name = "READ ELEMENT STATUS",
    .cdbLength = 12,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .rangeFailed = {kSettingRange},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {"*********** ERROR Executing ReadElementStatus ***********"},
    .allocFailed = {kMallocing},
};

// Its sense data is decoded by the command itself, twice.
const CommandSpec kInitializeElementStatus{
    .opcode = op::kInitializeElementStatus,
    .name = "INITIALIZE ELEMENT STATUS",
    .cdbLength = 6,
    .direction = Direction::None,
    .timeoutMs = 7200000,
    .timeoutBeforeRange = false,
    .recordsSense = false,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = {" Failed\n*********** ERROR Executing ReadElementStatus ***********"},
};

// A failed execution prints the error value in hex through the shared kMoveFailed text.
const CommandSpec kMoveMedium{
    .opcode = op::kMoveMedium,
    .name = "MOVE MEDIUM",
    .cdbLength = 12,
    .direction = Direction::None,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .stream = MessageStream::Out,
    .cdbFailed = {kSettingCdb},
    .timeoutFailed = {kSettingTimeout},
    .executeFailed = kMoveFailed,
};

const CommandSpec kLockUnlock = [] {
  // This copies MOVE MEDIUM, which is defined above it for the same initialisation-order reason.
  // Only the timeout changes, cut from 5 minutes to 1.
  CommandSpec row = kMoveMedium;
  row.name = "MOVE MEDIUM, port lock";
  row.timeoutMs = 60000;
  return row;
}();

}  // namespace commands

namespace {

// Holds each row of this file once, 28 in all, and a new row must be added here to appear in
// CommandTable(). Several rows share an opcode, so an opcode alone does not identify a row.
const CommandSpec* const kTable[] = {
    &commands::kTestUnitReady,
    &commands::kRewind,
    &commands::kRequestSense,
    &commands::kFormatMedium,
    &commands::kInitializeElementStatus,
    &commands::kRead,
    &commands::kWrite,
    &commands::kWriteFilemarks,
    &commands::kSpaceFilemarks,
    &commands::kSpaceEndOfData,
    &commands::kInquiry,
    &commands::kInquirySerialNumber,
    &commands::kModeSelect,
    &commands::kEraseShort,
    &commands::kEraseLong,
    &commands::kModeSense,
    &commands::kChangerSense,
    &commands::kRetension,
    &commands::kLoad,
    &commands::kUnload,
    &commands::kLocatePartition,
    &commands::kLocateBlock,
    &commands::kReadPosition,
    &commands::kLogSenseTapeAlert,
    &commands::kMoveMedium,
    &commands::kLockUnlock,
    &commands::kReadDriveStatus,
    &commands::kReadElementStatus,
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const CommandSpec* const> CommandTable() { return kTable; }

}  // namespace reelpipe
