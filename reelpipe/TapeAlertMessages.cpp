/*
 * Text for each TapeAlert flag code, indexed by the parameter code that RequestTapeAlert reads
 * from the LOG SENSE page. For each flag set it prints "TapeAlert[code]:", the entry and a full
 * stop, on standard error. Codes with no meaning of their own share one placeholder text. Entries
 * are printed verbatim, leading spaces included, so changing any character changes what the run
 * prints.
 */
#include "TapeAlertMessages.h"

namespace reelpipe {

namespace {
// Internal linkage, and every undefined slot holds this same pointer. A set flag at such a code
// still prints a line, for example "TapeAlert[14]:Undefined.".
constexpr const char* kUndefined = "Undefined";
}  // namespace

// The index is the flag code, and the trailing comments give each index for codes 0 through 64.
// Inserting or dropping an entry would shift every later code onto the wrong text. Labels before
// the colon are padded with leading spaces to thirteen characters, so "         Read:" and "Write
// Failure:" line up, while longer labels such as "Not Data Grade" run past. Flag 5 prints
// "TapeAlert[5]: Read Failure: Tape faulty or tape drive broken.". Entry 22 is two adjacent
// literals that the compiler joins into one string, so it prints as one line.
const char* const tapealert_messages[kTapeAlertMessages] = {
    kUndefined,                                                                // 0
    "         Read: Having problems reading (slowing down)",                   // 1
    "        Write: Having problems writing (losing capacity)",                // 2
    "   Hard Error: Uncorrectable read/write error",                           // 3
    "        Media: Media Performance Degraded, Data Is At Risk",              // 4
    " Read Failure: Tape faulty or tape drive broken",                         // 5
    "Write Failure: Tape faulty or tape drive broken",                         // 6
    "   Media Life: The tape has reached the end of its useful life",          // 7
    "Not Data Grade: Replace cartridge with one  containing data grade tape",  // 8
    "Write Protect: Attempted to write to a write-protected cartridge",        // 9
    "   No Removal: Cannot unload, initiator is preventing media removal",     // 10
    "Cleaning Media: Cannot back up or restore to a cleaning cartridge",       // 11
    "   Bad Format: The loaded tape contains data in an unsupported format",   // 12
    " Snapped Tape: The data cartridge contains a broken tape",                // 13
    kUndefined,                                                                // 14
    kUndefined,                                                                // 15
    kUndefined,                                                                // 16
    kUndefined,                                                                // 17
    kUndefined,                                                                // 18
    kUndefined,                                                                // 19
    "    Clean Now: The tape drive neads cleaning NOW",                        // 20
    "Clean Periodic:The tape drive needs to be cleaned at next opportunity",   // 21
    "Cleaning Media:Cannot clean because cleaning cartridge used up, insert new cleaning "
    "cartridge to clean the drive",                                                 // 22
    kUndefined,                                                                     // 23
    kUndefined,                                                                     // 24
    kUndefined,                                                                     // 25
    kUndefined,                                                                     // 26
    kUndefined,                                                                     // 27
    kUndefined,                                                                     // 28
    kUndefined,                                                                     // 29
    "   Hardware A: Tape drive has a problem not read/write related",               // 30
    "   Hardware B: Tape drive has a problem not read/write related",               // 31
    "    Interface: Problem with SCSI interface between tape drive and initiator",  // 32
    "  Eject Media: The current operation has failed. Eject and reload media",      // 33
    "Download Fail: Attempt to download new firmware failed",                       // 34
    kUndefined,                                                                     // 35
    kUndefined,                                                                     // 36
    kUndefined,                                                                     // 37
    kUndefined,                                                                     // 38
    kUndefined,                                                                     // 39
    "Loader Hardware A: Changer having problems communicating with tape drive",     // 40
    "Loader Stray Tape: Stray tape left in drive from prior error",                 // 41
    "Loader Hardware B: Autoloader mechanism has a fault",                          // 42
    "  Loader Door: Loader door is open, please close it",                          // 43
    kUndefined,                                                                     // 44
    kUndefined,                                                                     // 45
    kUndefined,                                                                     // 46
    kUndefined,                                                                     // 47
    kUndefined,                                                                     // 48
    kUndefined,                                                                     // 49
    kUndefined,                                                                     // 50
    kUndefined,                                                                     // 51
    kUndefined,                                                                     // 52
    kUndefined,                                                                     // 53
    kUndefined,                                                                     // 54
    kUndefined,                                                                     // 55
    kUndefined,                                                                     // 56
    kUndefined,                                                                     // 57
    kUndefined,                                                                     // 58
    kUndefined,                                                                     // 59
    kUndefined,                                                                     // 60
    kUndefined,                                                                     // 61
    kUndefined,                                                                     // 62
    kUndefined,                                                                     // 63
    kUndefined,                                                                     // 64
};

}  // namespace reelpipe
