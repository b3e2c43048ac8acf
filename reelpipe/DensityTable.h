#pragma once
#include <cstdint>

namespace reelpipe {

struct DensityRow {
  int32_t code;
  const char* name;
};

// Rows in ascending order of code.
extern const DensityRow density_tbl[];
extern const int kDensityRows;

// The first row's name for the code, or "Unrecognized tape density".
const char* DensityName(int32_t code);

}  // namespace reelpipe
