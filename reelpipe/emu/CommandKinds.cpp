/*
 * Maps operation codes and option names to CommandKind through one table that both lookups search
 * in order. Other has no row, so it is reached only for an unknown operation code and cannot be
 * chosen by name.
 */
#include "emu/CommandKinds.h"

#include "OperationCodes.h"

namespace reelpipe::emu {
namespace {

struct KindRow {
  uint8_t opcode;
  CommandKind kind;
  const char* name;
};

// Names are matched exactly and case-sensitively. Where two rows share a code or a name, the first
// row wins.
constexpr KindRow kKinds[] = {
    {op::kModeSense6, CommandKind::ModeSense, "modesense"},
    {op::kRequestSense, CommandKind::RequestSense, "requestsense"},
    {op::kWrite6, CommandKind::Write, "write"},
    {op::kWriteFilemarks6, CommandKind::Filemark, "filemark"},
    {op::kTestUnitReady, CommandKind::TestUnitReady, "testunitready"},
    {op::kInquiry, CommandKind::Inquiry, "inquiry"},
    {op::kReadPosition, CommandKind::ReadPosition, "readposition"},
    {op::kRewind, CommandKind::Rewind, "rewind"},
    {op::kSpace6, CommandKind::Space, "space"},
    {op::kLocate10, CommandKind::Locate, "locate"},
    {op::kRead6, CommandKind::Read, "read"},
    {op::kErase6, CommandKind::Erase, "erase"},
    {op::kLoadUnload, CommandKind::LoadUnload, "loadunload"},
    {op::kModeSelect6, CommandKind::ModeSelect, "modeselect"},
    {op::kFormatMedium, CommandKind::FormatMedium, "formatmedium"},
    {op::kLogSense, CommandKind::LogSense, "logsense"},
    {op::kReadElementStatus, CommandKind::ReadElementStatus, "readelementstatus"},
    {op::kMoveMedium, CommandKind::MoveMedium, "movemedium"},
    {op::kInitializeElementStatus, CommandKind::InitializeElementStatus, "initializeelementstatus"},
};
// Counts rows only; it does not check that each kind appears exactly once.
static_assert(std::size(kKinds) == kCommandKinds - 1, "one row per kind but Other");

}  // namespace

std::optional<CommandKind> CommandKindFromName(std::string_view name) {
  for (const KindRow& row : kKinds)
    if (name == row.name) return row.kind;
  return std::nullopt;
}

CommandKind CommandKindOf(uint8_t opcode) {
  for (const KindRow& row : kKinds)
    if (row.opcode == opcode) return row.kind;
  return CommandKind::Other;
}

}  // namespace reelpipe::emu
