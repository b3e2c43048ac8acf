#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "platform/DriveLayer.h"

namespace reelpipe {

// How a command handles a set-up or execution step that fails.
enum class OnFailure {
  ExitWith1,       // message on standard error, exit status 1
  ExitWith2,       // message on standard error, exit status 2
  BannerAndGoOn,   // banner (standard output unless the command says otherwise), go on
  MessageAndGoOn,  // message on standard error, go on
};

enum class MessageStream { ByPolicy, Out, Err };

// What a failed step prints. A step without text has its result ignored.
struct StepText {
  const char* text = nullptr;
  bool withResultLowByte = false;  // followed by the low byte of the result in hexadecimal
  const char* detail = nullptr;    // a further line, a format filled with the result
  MessageStream stream = MessageStream::ByPolicy;  // where the command's other texts go
  const char* end = nullptr;                       // after text; null: the command's lineEnd
};

// What stays the same every time a command is sent: one row per command.
struct CommandSpec {
  uint8_t opcode;
  const char* name;
  int cdbLength;
  Direction direction;
  std::optional<uint32_t> timeoutMs;  // none: the task keeps the previous command's time-out
  bool timeoutBeforeRange;
  bool recordsSense;  // a CHECK CONDITION is decoded into exitCode
  OnFailure onFailure;
  MessageStream stream = MessageStream::ByPolicy;
  const char* lineEnd = "\n\n";
  StepText cdbFailed{};
  StepText rangeFailed{};
  StepText timeoutFailed{};
  StepText executeFailed{};
  StepText allocFailed{};  // no memory for the data range: the command is not sent
};

namespace commands {
extern const CommandSpec kModeSense;
extern const CommandSpec kRequestSense;
extern const CommandSpec kWrite;
extern const CommandSpec kWriteFilemarks;
extern const CommandSpec kChangerSense;       // MODE SENSE of the element address page
extern const CommandSpec kReadDriveStatus;    // READ ELEMENT STATUS of the drives
extern const CommandSpec kReadElementStatus;  // of the ports and the storage slots
extern const CommandSpec kInitializeElementStatus;
extern const CommandSpec kMoveMedium;
extern const CommandSpec kLockUnlock;  // MOVE MEDIUM of the port to itself
extern const CommandSpec kTestUnitReady;
extern const CommandSpec kInquiry;
extern const CommandSpec kInquirySerialNumber;
extern const CommandSpec kReadPosition;
extern const CommandSpec kRetension;
extern const CommandSpec kRewind;
extern const CommandSpec kModeSelect;
extern const CommandSpec kFormatMedium;
extern const CommandSpec kLocatePartition;
extern const CommandSpec kLocateBlock;
extern const CommandSpec kRead;
extern const CommandSpec kEraseShort;
extern const CommandSpec kEraseLong;
extern const CommandSpec kSpaceFilemarks;
extern const CommandSpec kSpaceEndOfData;
extern const CommandSpec kLoad;
extern const CommandSpec kUnload;
extern const CommandSpec kLogSenseTapeAlert;
}  // namespace commands

// Every row, by operation code; a code may have several rows (its forms differ in time-out or
// in what they print).
std::span<const CommandSpec* const> CommandTable();

}  // namespace reelpipe
