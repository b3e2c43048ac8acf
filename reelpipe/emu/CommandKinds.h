#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace reelpipe::emu {

// The commands the drive tells apart, as faults are aimed at them and counted.
enum class CommandKind : int {
  ModeSense,
  RequestSense,
  Write,
  Filemark,
  TestUnitReady,
  Inquiry,
  ReadPosition,
  Rewind,
  Space,
  Locate,
  Read,
  Erase,
  LoadUnload,
  ModeSelect,
  FormatMedium,
  LogSense,
  ReadElementStatus,
  MoveMedium,
  InitializeElementStatus,
  Other,  // an operation code the drive does not know
};

constexpr size_t kCommandKinds = static_cast<size_t>(CommandKind::Other) + 1;

// By the name options use for it.
std::optional<CommandKind> CommandKindFromName(std::string_view name);
CommandKind CommandKindOf(uint8_t opcode);

}  // namespace reelpipe::emu
