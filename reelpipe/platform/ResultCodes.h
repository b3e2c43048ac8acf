#pragma once
#include <cstdint>

namespace reelpipe {

// Result codes of the drive layers, the Linux one and the emulated one alike. Their low byte
// becomes the exit status, so each low byte is nonzero and distinct.
constexpr int kResultNoDevice =
    static_cast<int>(0xe00002c0u);  // 192: no drive, or it cannot be opened
constexpr int kResultBadArgument =
    static_cast<int>(0xe00002c2u);  // 194: command block or data range refused
constexpr int kResultExclusiveAccess =
    static_cast<int>(0xe00002c5u);                             // 197: another user holds the drive
constexpr int kResultIOError = static_cast<int>(0xe00002cau);  // 202: the command did not run

// What a newly created task waits for a command that sets no time-out of its own; tape
// positioning can take many minutes.
constexpr uint32_t kInitialTimeoutMs = 1200000;

}  // namespace reelpipe
