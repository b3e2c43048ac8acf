#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace reelpipe::emu {

struct TapeObject {
  bool filemark;
  uint32_t length;  // record bytes; 0 for a filemark
};

// The records and filemarks of a partition, counted in objects from its beginning. Records of
// equal length that follow each other are kept as one run, so streaming a large input costs a
// few entries.
class TapeRecords {
 public:
  struct Run {
    bool filemark;
    uint32_t length;
    uint64_t count;
    uint64_t firstObject;
    uint64_t firstByte;
  };

  uint64_t ObjectCount() const;
  TapeObject ObjectAt(uint64_t index) const;
  // The run that holds the object; the object must exist.
  const Run& RunAt(uint64_t object) const { return runs_[RunIndexOf(object)]; }
  // Record bytes before the object; past the end, all of them.
  uint64_t BytesBefore(uint64_t index) const;
  // Drops the object and everything after it.
  void TruncateAt(uint64_t object);
  void Append(bool filemark, uint32_t length, uint64_t count);
  // One line per object from the beginning: "record N" or "filemark".
  void WriteListing(std::ostream& out) const;
  // One line per run: "record LENGTH COUNT" or "filemark COUNT".
  void WriteRuns(std::ostream& out) const;

 private:
  size_t RunIndexOf(uint64_t object) const;

  std::vector<Run> runs_;
};

}  // namespace reelpipe::emu
