/*
 * Converts between a parsed ImageFile, made of named sections of key and value lines, and the
 * state of an emulated cartridge. ReadCartridge reads [drive], then [partition 0] and [partition
 * 1]. It stops at the first faulty line and returns its text, with "" meaning success.
 * AddCartridge writes the same sections from an EmulatedDrive. Record bytes live in data files in
 * the image's folder, bound to partitions as FileRecordStore objects, and ReadImageFile and
 * WriteImageFile move the text to and from disk.
 */
#include "emu/CartridgeImage.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace reelpipe::emu {
namespace {

namespace fs = std::filesystem;

// "A B": two numbers of a record or filemark line.
std::string ReadPair(const ImageFile::Line& line, uint64_t maxFirst, uint64_t& first,
                     uint64_t& second) {
  // Splits at the first space: "512 3" gives first 512 and second 3, the first at most maxFirst
  // and the second above 0.
  const size_t space = line.value.find(' ');
  ImageFile::Line a = line, b = line;
  a.value = line.value.substr(0, space);
  b.value = space == std::string::npos ? "" : line.value.substr(space + 1);
  if (!ReadUnsigned(a, maxFirst, first).empty() || !ReadUnsigned(b, UINT64_MAX, second).empty() ||
      second == 0)
    return LineFault(line, "bad " + line.key + " line \"" + line.value + "\"");
  return "";
}

// Each key sets one field, so a repeated key keeps its last value; an unknown key or an
// out-of-range value ends the read with that line's fault.
std::string ReadDrive(const ImageFile::Section& section, MediumState& state) {
  for (const ImageFile::Line& line : section.lines) {
    uint64_t number = 0;
    std::string fault;
    if (line.key == "loaded") {
      fault = ReadYesNo(line, state.loaded);
    } else if (line.key == "partition") {
      fault = ReadUnsigned(line, 1, number);
      state.partition = static_cast<uint32_t>(number);
    } else if (line.key == "position") {
      fault = ReadUnsigned(line, UINT64_MAX, state.position);
    } else if (line.key == "block-length") {
      fault = ReadUnsigned(line, 0xffffff, number);
      state.blockLength = static_cast<uint32_t>(number);
    } else if (line.key == "density") {
      fault = ReadUnsigned(line, 0xff, number);
      state.density = static_cast<uint8_t>(number);
    } else {
      fault = LineFault(line, "unknown key " + line.key);
    }
    if (!fault.empty()) return fault;
  }
  return "";
}

// Lines build the record list in file order, so record and filemark lines must follow tape order.
std::string ReadPartition(const ImageFile::Section& section, const fs::path& folder,
                          Partition& partition) {
  std::string data;
  for (const ImageFile::Line& line : section.lines) {
    std::string fault;
    uint64_t first = 0, count = 0;
    if (line.key == "data") {
      data = line.value;
      // Only a bare file name is taken, so the data file sits directly in folder.
      if (data.empty() || fs::path(data).has_parent_path())
        fault = LineFault(line, "data must name a file in the image's folder");
    } else if (line.key == "overflowed") {
      fault = ReadYesNo(line, partition.overflowed);
    } else if (line.key == "record") {
      // The first number is at most 24 bits and may not be 0; the second, at least 1, goes to
      // Append as the count.
      fault = ReadPair(line, 0xffffff, first, count);
      if (fault.empty() && first == 0) fault = LineFault(line, "a record holds at least 1 byte");
      if (fault.empty()) partition.records.Append(false, static_cast<uint32_t>(first), count);
    } else if (line.key == "filemark") {
      fault = ReadUnsigned(line, UINT64_MAX, count);
      if (fault.empty() && count == 0) fault = LineFault(line, "bad filemark count");
      if (fault.empty()) partition.records.Append(true, 0, count);
    } else {
      fault = LineFault(line, "unknown key " + line.key);
    }
    if (!fault.empty()) return fault;
  }
  // The bytes all records of the partition take up; the data file must hold at least this many.
  const uint64_t needed = partition.records.BytesBefore(partition.records.ObjectCount());
  if (data.empty()) {
    // Without its bytes the records could not be read back, nor written after.
    return needed == 0 ? "" : "[partition] with records needs a data line";
  }

  const fs::path file = folder / data;
  auto store = std::make_unique<FileRecordStore>(file.string(), FileRecordStore::Mode::Open);
  if (!store->ok()) return "cannot open the data file " + file.string();
  if (store->Size() < needed)
    return "the data file " + file.string() + " holds " + std::to_string(store->Size()) +
           " bytes; the records need " + std::to_string(needed);
  // Bytes past the last record are cut off before the store is kept.
  store->Truncate(needed);
  partition.store = std::move(store);
  return "";
}

}  // namespace

std::string ReadCartridge(const ImageFile& image, const fs::path& folder,
                          CartridgeImage& cartridge) {
  // The reset comes first, so a failed read holds only what was read before the fault.
  cartridge = {};
  const ImageFile::Section* drive = image.Find("drive");
  if (drive == nullptr) return "no [drive] section";
  if (std::string fault = ReadDrive(*drive, cartridge.state); !fault.empty()) return fault;
  for (size_t p = 0; p < 2; ++p) {
    const ImageFile::Section* section = image.Find("partition " + std::to_string(p));
    // A missing [partition 0] stops the loop, so a lone [partition 1] is never read.
    if (section == nullptr) break;
    Partition& partition = cartridge.partitions.emplace_back();
    if (std::string fault = ReadPartition(*section, folder, partition); !fault.empty())
      return fault;
  }
  if (cartridge.partitions.empty()) return "no [partition 0] section";
  if (cartridge.state.partition >= cartridge.partitions.size())
    return "the drive stands in a partition the cartridge lacks";
  const TapeRecords& records = cartridge.partitions[cartridge.state.partition].records;
  // position may equal ObjectCount, standing at the end of data, but may not exceed it.
  if (cartridge.state.position > records.ObjectCount())
    return "the position lies beyond the end of data";
  return "";
}

void AddCartridge(ImageFile& image, const fs::path& folder, const EmulatedDrive& drive) {
  const MediumState state = drive.state();
  ImageFile::Section& section = image.Add("drive");
  section.lines = {
      {"loaded", state.loaded ? "yes" : "no"},
      {"partition", std::to_string(state.partition)},
      {"position", std::to_string(state.position)},
      {"block-length", std::to_string(state.blockLength)},
      {"density", std::to_string(state.density)},
  };
  for (size_t p = 0; p < drive.partitions().size(); ++p) {
    const Partition& partition = drive.partitions()[p];
    ImageFile::Section& out = image.Add("partition " + std::to_string(p));
    // A data line is written only for a file store directly in folder; any other partition gets
    // none, and ReadPartition would refuse it on reading back if it has records.
    if (auto* file = dynamic_cast<const FileRecordStore*>(partition.store.get());
        file != nullptr && !file->path().empty() && fs::path(file->path()).parent_path() == folder)
      out.lines.push_back({"data", fs::path(file->path()).filename().string()});
    out.lines.push_back({"overflowed", partition.overflowed ? "yes" : "no"});
    std::ostringstream runs;
    partition.records.WriteRuns(runs);
    std::istringstream listing(runs.str());
    for (std::string line; std::getline(listing, line);) {
      // Each line from WriteRuns becomes a key, the text before its first space, and a value, the
      // rest.
      const size_t space = line.find(' ');
      out.lines.push_back({line.substr(0, space), line.substr(space + 1)});
    }
  }
}

StoreFactory ImageStores(const fs::path& imagePath) {
  return [imagePath](size_t partition) -> std::unique_ptr<RecordStore> {
    // += appends to the whole name, so cart.img gives cart.img.p0 and cart.img.p1.
    fs::path file = imagePath;
    file += ".p" + std::to_string(partition);
    return std::make_unique<FileRecordStore>(file.string());
  };
}

std::string ReadImageFile(const fs::path& path, ImageFile& image) {
  // The whole file is read in binary and parsed at once; a parse fault is prefixed with the path.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  std::ostringstream text;
  text << in.rdbuf();
  if (std::string fault = image.Parse(text.str()); !fault.empty())
    return path.string() + ": " + fault;
  return "";
}

std::string WriteImageFile(const fs::path& path, const ImageFile& image) {
  fs::path temporary = path;
  // Writing goes to path plus ".new", which is renamed over path only after the stream reports no
  // error, so a failed write leaves the old image as it was.
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << image.Format();
    out.flush();
    if (!out) return "cannot write " + temporary.string();
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) return "cannot replace " + path.string() + ": " + error.message();
  return "";
}

}  // namespace reelpipe::emu
