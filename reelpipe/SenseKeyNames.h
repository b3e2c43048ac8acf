#pragma once

namespace reelpipe {

// Names of sense keys 0 to 14; key 15 has no row.
extern const char* const sense_key_names[15];
constexpr const char* kUnknownSenseKeyName = "Unknown Sense Code";

}  // namespace reelpipe
