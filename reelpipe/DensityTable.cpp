/*
 * Maps a tape density code to a printable name by a linear search of a fixed table. DensityName
 * scans the rows in order and returns the first matching row's name. Codes the table lacks fall
 * through to a fixed fallback text. These include negative values, gaps such as 0x0E, and anything
 * above 0x90. Every name returned is a static string.
 */
#include "DensityTable.h"

#include <iterator>

namespace reelpipe {

// Rows are in ascending code order with each code once. One name, "PE (1600 bpi)", appears at two
// codes, 0x02 and 0x0B.
const DensityRow density_tbl[] = {
    {0x00, "default"},
    {0x01, "NRZI (800 bpi)"},
    {0x02, "PE (1600 bpi)"},
    {0x03, "GCR (6250 bpi)"},
    {0x04, "QIC-11"},
    {0x05, "QIC-45/60 (GCR, 8000 bpi)"},
    {0x06, "PE (3200 bpi)"},
    {0x07, "IMFM (6400 bpi)"},
    {0x08, "GCR (8000 bpi)"},
    {0x09, "GCR (37871 bpi)"},
    {0x0A, "MFM (6667 bpi)"},
    {0x0B, "PE (1600 bpi)"},
    {0x0C, "GCR (12960 bpi)"},
    {0x0D, "GCR (25380 bpi)"},
    {0x0F, "QIC-120 (GCR 10000 bpi)"},
    {0x10, "QIC-150/250 (GCR 10000 bpi)"},
    {0x11, "QIC-320/525 (GCR 16000 bpi)"},
    {0x12, "QIC-1350 (RLL 51667 bpi)"},
    {0x13, "DDS (61000 bpi)"},
    {0x14, "EXB-8200 (RLL 43245 bpi)"},
    {0x15, "EXB-8500 or QIC-1000"},
    {0x16, "MFM 10000 bpi"},
    {0x17, "MFM 42500 bpi"},
    {0x18, "TZ86"},
    {0x19, "DLT 10GB"},
    {0x1A, "DLT 20GB"},
    {0x1B, "DLT 35GB"},
    {0x1C, "QIC-385M"},
    {0x1D, "QIC-410M"},
    {0x1E, "QIC-1000C"},
    {0x1F, "QIC-2100C"},
    {0x20, "QIC-6GB"},
    {0x21, "QIC-20GB"},
    {0x22, "QIC-2GB"},
    {0x23, "QIC-875"},
    {0x24, "DDS-2"},
    {0x25, "DDS-3"},
    {0x26, "DDS-4 or QIC-4GB"},
    {0x27, "Exabyte Mammoth"},
    {0x28, "Exabyte Mammoth-2"},
    {0x29, "QIC-3080MC"},
    {0x30, "AIT-1 or MLR3"},
    {0x31, "AIT-2"},
    {0x32, "AIT-3"},
    {0x33, "SLR6"},
    {0x34, "SLR100"},
    {0x40, "DLT1 40 GB, or LTO 1"},
    {0x41, "DLT 40GB"},
    {0x42, "LTO Gen 2"},
    {0x44, "LTO Gen 3"},
    {0x45, "QIC-3095-MC (TR-4)"},
    {0x46, "LTO-4"},
    {0x47, "DAT72 or TR-5"},
    {0x48, "Quantum SDLT220, DAT160"},
    {0x58, "LTO-5"},
    {0x5A, "LTO-6"},
    {0x5C, "LTO-7"},
    {0x5E, "LTO-8"},
    {0x80, "VXA-1 or DLT 15GB uncomp"},
    {0x81, "VXA-2 or DLT 15GB comp"},
    {0x82, "DLT 20GB uncompressed"},
    {0x83, "DLT 20GB compressed"},
    {0x84, "DLT 35GB uncompressed"},
    {0x85, "DLT 35GB compressed"},
    {0x86, "DLT1 40 GB uncompressed"},
    {0x87, "DLT1 40 GB compressed"},
    {0x88, "DLT 40GB uncompressed"},
    {0x89, "DLT 40GB compressed"},
    {0x8C, "EXB-8505 compressed"},
    {0x90, "EXB-8205 compressed"},
};

// The count is taken from the array itself, so adding or removing a row needs no other change;
// std::size works because the full array is visible here.
const int kDensityRows = static_cast<int>(std::size(density_tbl));

const char* DensityName(int32_t code) {
  for (int i = 0; i < kDensityRows; ++i) {
    // Codes are unique, so at most one row can match and the scan order only costs time.
    if (density_tbl[i].code == code) return density_tbl[i].name;
  }
  // Reached for every unlisted code, e.g. 0x5B, which lies between the rows 0x5A and 0x5C.
  return "Unrecognized tape density";
}

}  // namespace reelpipe
