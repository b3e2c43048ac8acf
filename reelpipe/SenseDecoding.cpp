/*
 * Turns fixed-format sense data into one line of text and an exit value. SenseString joins the
 * key's name with the ASC/ASCQ table text. PrintSenseString prints that line under verbose and
 * maps the sense to a value. RecordSense stores a non-zero value in run.exitCode.
 */
#include "SenseDecoding.h"

#include <cstdio>

#include "SenseKeyNames.h"
#include "SenseTable.h"

namespace reelpipe {

namespace {

constexpr size_t kMaxLine = 255;

int SenseKey(const SenseData& sense) { return sense[2] & 0x0F; }

}  // namespace

std::string SenseString(const SenseData& sense, bool withCodes) {
  const int key = SenseKey(sense);
  const uint8_t asc = sense[12];
  const uint8_t ascq = sense[13];

  char buffer[kMaxLine + 1];
  std::string line;
  if (withCodes) {
    std::snprintf(buffer, sizeof buffer, "Key: $%02x, ASC: $%02x, ASCQ: $%02x  ", key, asc, ascq);
    line = buffer;
  }
  line += key < 15 ? sense_key_names[key] : kUnknownSenseKeyName;
  line += ", ";

  if (const char* text = AscAscqText(asc, ascq)) {
    line += text;
  } else if (asc == 0x4D) {
    // These codes carry a value in the qualifier, so they replace the line rather than extend it.
    std::snprintf(buffer, sizeof buffer, "Tagged overlapped commands, queue tag = $%02x", ascq);
    line = buffer;
  } else if (asc == 0x40) {
    std::snprintf(buffer, sizeof buffer, "Diagnostic failure on component $%02x", ascq);
    line = buffer;
  }
  // Clamped to kMaxLine, the same bound the snprintf buffer has.
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return line;
}

int PrintSenseString(const RunState& run, const SenseData& sense, bool withCodes) {
  const int key = SenseKey(sense);
  if (key != 0 && run.verbose) {
    const std::string line = SenseString(sense, withCodes);
    std::fprintf(run.out, "%s\n", line.c_str());
  }
  // 00h/01h yields 99 whatever the key, so key 3 with 00h/01h returns 99, not 3.
  return (sense[12] == 0x00 && sense[13] == 0x01) ? 99 : key;
}

int RecordSense(RunState& run, const SenseData& sense) {
  int value = PrintSenseString(run, sense, false);
  // A value of 0 leaves any earlier exit code in place.
  if (value != 0) run.exitCode = value;
  return value;
}

}  // namespace reelpipe
