#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "emu/EmulatedDrive.h"
#include "emu/ImageFile.h"

namespace reelpipe::emu {

// The drive's cartridge in an image: a section "[drive]" with the medium state and one section
// "[partition P]" per partition with its objects in order and the name of the side file that
// holds the bytes of its records, in the image's folder:
//
//   [drive]
//   loaded yes
//   partition 0
//   position 3
//   block-length 0
//   density 0
//   [partition 0]
//   data tape.p0
//   overflowed no
//   record 10240 2      (length, then how many follow each other)
//   record 4520 1
//   filemark 1
struct CartridgeImage {
  std::vector<Partition> partitions;  // their stores open on the side files
  MediumState state;
};

// Reads the sections and opens the side files; "" or what is wrong.
std::string ReadCartridge(const ImageFile& image, const std::filesystem::path& folder,
                          CartridgeImage& cartridge);
// Adds the drive's sections. A partition whose store is not a file in the folder gets no data
// line, so its records read back as zeros.
void AddCartridge(ImageFile& image, const std::filesystem::path& folder,
                  const EmulatedDrive& drive);
// The stores of partitions an image's cartridge gains: files named after the image.
StoreFactory ImageStores(const std::filesystem::path& imagePath);

// Reads the file into image; "" or what is wrong.
std::string ReadImageFile(const std::filesystem::path& path, ImageFile& image);
// Replaces the file as a whole, so an interrupted run leaves the old image.
std::string WriteImageFile(const std::filesystem::path& path, const ImageFile& image);

}  // namespace reelpipe::emu
