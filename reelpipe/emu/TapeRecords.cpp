/*
 * Keeps a partition's tape objects as runs of equal records or filemarks, each with the index of
 * its first object and the record bytes before it. Lookups therefore binary-search the runs
 * instead of walking every object. Append either grows the last run or starts one whose starting
 * figures come from the totals so far; TruncateAt shortens or drops runs from the back.
 */
#include "emu/TapeRecords.h"

#include <algorithm>
#include <string>

namespace reelpipe::emu {

uint64_t TapeRecords::ObjectCount() const {
  return runs_.empty() ? 0 : runs_.back().firstObject + runs_.back().count;
}

size_t TapeRecords::RunIndexOf(uint64_t object) const {
  // upper_bound finds the first run that starts after the object, so the run before it holds the
  // object; with runs starting at 0 and 3, object 4 gives index 2, minus 1 is run 1.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), object,
                             [](uint64_t o, const Run& run) { return o < run.firstObject; });
  return static_cast<size_t>(it - runs_.begin()) - 1;
}

TapeObject TapeRecords::ObjectAt(uint64_t index) const {
  const Run& run = RunAt(index);
  return {run.filemark, run.length};
}

uint64_t TapeRecords::BytesBefore(uint64_t index) const {
  if (index >= ObjectCount()) {
    if (runs_.empty()) return 0;
    const Run& last = runs_.back();
    // Past the end the total is the last run's first byte plus all of its bytes.
    return last.firstByte + last.count * last.length;
  }
  const Run& run = runs_[RunIndexOf(index)];
  return run.firstByte + (index - run.firstObject) * run.length;
}

void TapeRecords::TruncateAt(uint64_t object) {
  if (object >= ObjectCount()) return;
  size_t i = RunIndexOf(object);
  // An object that starts its run takes the whole run with it; otherwise the run keeps only the
  // objects before it.
  if (runs_[i].firstObject == object) {
    runs_.resize(i);
  } else {
    runs_[i].count = object - runs_[i].firstObject;
    runs_.resize(i + 1);
  }
}

void TapeRecords::Append(bool filemark, uint32_t length, uint64_t count) {
  if (count == 0) return;
  if (!runs_.empty() && runs_.back().filemark == filemark && runs_.back().length == length) {
    runs_.back().count += count;
    return;
  }
  // ObjectCount and BytesBefore are read before the push, so the new run starts at the current
  // totals.
  runs_.push_back({filemark, length, count, ObjectCount(), BytesBefore(ObjectCount())});
}

void TapeRecords::WriteListing(std::ostream& out) const {
  for (const Run& run : runs_) {
    const std::string line =
        run.filemark ? std::string("filemark\n") : "record " + std::to_string(run.length) + "\n";
    for (uint64_t i = 0; i < run.count; ++i) out << line;
  }
}

void TapeRecords::WriteRuns(std::ostream& out) const {
  for (const Run& run : runs_) {
    if (run.filemark)
      out << "filemark " << run.count << '\n';
    else
      out << "record " << run.length << ' ' << run.count << '\n';
  }
}

}  // namespace reelpipe::emu
