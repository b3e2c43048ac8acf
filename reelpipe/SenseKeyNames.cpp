/*
 * Names for sense keys 0 to 14, indexed by the key's low four bits; SenseString uses
 * kUnknownSenseKeyName for key 15.
 */
#include "SenseKeyNames.h"

namespace reelpipe {

const char* const sense_key_names[15] = {
    "No Sense",
    "Recovered Error",
    "Device Not Ready",
    "Medium Error",
    "Hardware Error",
    "Illegal Request",
    "Unit Attention",
    "Data Protect",
    "Blank Check",
    "Vendor-Specific",
    "Copy Aborted",
    "Aborted Command",
    "Equal (now obsolete)",
    "Volume Overflow",
    "Miscompare",
};

}  // namespace reelpipe
