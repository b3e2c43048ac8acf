#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace reelpipe {

// A volume tag of at most 35 characters and its ending zero byte.
constexpr size_t kTagSize = 36;

struct DriveRecord {
  int32_t full = 0;
  int32_t sourceElement = 0;  // the element address the tape came from
  char tag[kTagSize] = {};
};

struct SlotRecord {
  int32_t access = 0;  // 8 when the transport can reach the element; only nonzero counts
  int32_t full = 0;
  char tag[kTagSize] = {};
};

// Elements beyond these tables (more drives, ports or slots) are listed from the changer's
// data like the others but get no record.
constexpr size_t kDriveRecords = 7;
constexpr size_t kSlotRecords = 255;

// The changer's element address assignment as ChangerSense last read it.
struct ElementLayout {
  int32_t FirstStorageElementAddress = 0;
  int32_t NumberStorageElements = 0;
  int32_t FirstImportExportElementAddress = 0;
  int32_t NumberImportExportElements = 0;
  int32_t FirstDataTransferElementAddress = 0;
  int32_t NumberDataTransferElements = 0;
  int32_t SlotOffset = 0;  // slot k, counted from 1, is element k + SlotOffset
};

}  // namespace reelpipe
