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

}  // namespace commands

namespace {

const CommandSpec* const kTable[] = {
    &commands::kRequestSense,
    &commands::kWrite,
    &commands::kWriteFilemarks,
    &commands::kModeSense,
};

}  // namespace

std::span<const CommandSpec* const> CommandTable() { return kTable; }

}  // namespace reelpipe
