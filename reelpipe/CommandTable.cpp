#include "CommandTable.h"

#include "OperationCodes.h"

namespace reelpipe {
namespace commands {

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

// The changer commands write their banners on standard output and go on.
constexpr StepText kSettingCdb{"*********** ERROR Setting CDB ***********"};
constexpr StepText kSettingRange{"*********** ERROR Setting SG Entries ***********"};
constexpr StepText kSettingTimeout{"*********** ERROR Setting Timeout ***********"};
constexpr StepText kMoveFailed{.text = "*********** ERROR Executing MoveElement ***********",
                               .detail = "Error was %x.\n",
                               .end = "\n"};

const CommandSpec kChangerSense{
    .opcode = op::kModeSense6,
    .name = "MODE SENSE(6) element address assignment",
    .cdbLength = 6,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = kSettingCdb,
    .rangeFailed = kSettingRange,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = {"*********** ERROR Executing ChangerSense ***********"},
};

const CommandSpec kReadDriveStatus{
    .opcode = op::kReadElementStatus,
    .name = "READ ELEMENT STATUS drives",
    .cdbLength = 12,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = kSettingCdb,
    .rangeFailed = kSettingRange,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = {.text = "*********** ERROR Executing ReadDriveStatus ***********",
                      .detail = "Error Code from ExecuteTaskSync was %d",
                      .end = "\n"},
};

const CommandSpec kReadElementStatus{
    .opcode = op::kReadElementStatus,
    .name = "READ ELEMENT STATUS",
    .cdbLength = 12,
    .direction = Direction::FromDevice,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = kSettingCdb,
    .rangeFailed = kSettingRange,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = {"*********** ERROR Executing ReadElementStatus ***********"},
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
    .cdbFailed = kSettingCdb,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = {" Failed\n*********** ERROR Executing ReadElementStatus ***********"},
};

const CommandSpec kMoveMedium{
    .opcode = op::kMoveMedium,
    .name = "MOVE MEDIUM",
    .cdbLength = 12,
    .direction = Direction::None,
    .timeoutMs = 300000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = kSettingCdb,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = kMoveFailed,
};

const CommandSpec kLockUnlock{
    .opcode = op::kMoveMedium,
    .name = "MOVE MEDIUM port lock",
    .cdbLength = 12,
    .direction = Direction::None,
    .timeoutMs = 60000,
    .timeoutBeforeRange = false,
    .recordsSense = true,
    .onFailure = OnFailure::BannerAndGoOn,
    .cdbFailed = kSettingCdb,
    .timeoutFailed = kSettingTimeout,
    .executeFailed = kMoveFailed,
};

}  // namespace commands

namespace {

const CommandSpec* const kTable[] = {
    &commands::kRequestSense,    &commands::kInitializeElementStatus,
    &commands::kWrite,           &commands::kWriteFilemarks,
    &commands::kModeSense,       &commands::kChangerSense,
    &commands::kMoveMedium,      &commands::kLockUnlock,
    &commands::kReadDriveStatus, &commands::kReadElementStatus,
};

}  // namespace

std::span<const CommandSpec* const> CommandTable() { return kTable; }

}  // namespace reelpipe
