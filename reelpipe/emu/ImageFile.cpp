/*
 * Reads and writes the line-based image text. Parse checks the version line, then builds sections
 * of key and value lines, keeping each line's number; Format writes the sections back. The free
 * helpers turn a line's value into a number or yes/no, or into a message naming that line.
 */
#include "emu/ImageFile.h"

#include "emu/Faults.h"

namespace reelpipe::emu {

std::string ImageFile::Parse(std::string_view text) {
  sections_.clear();
  int number = 0;
  bool versionSeen = false;
  while (!text.empty()) {
    // With no newline left, end is npos: substr takes the rest and the whole text is consumed, so
    // the loop ends.
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Lines ending in CRLF are read as if they ended in LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This check comes before blank lines and comments are skipped, so the very first line,
    // whatever it is, must be the version line.
    if (!versionSeen) {
      if (line != kVersionLine)
        return "line 1: not an image (the first line must be \"" + std::string(kVersionLine) +
               "\")";
      versionSeen = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // "[]" is refused by the size check, so a section name has at least one character.
      if (line.back() != ']' || line.size() < 3)
        return "line " + std::to_string(number) + ": bad section header";
      // A repeated name makes a second section; Find only ever returns the first.
      Add(std::string(line.substr(1, line.size() - 2))).number = number;
      continue;
    }
    if (sections_.empty()) return "line " + std::to_string(number) + ": outside any section";
    // With no space the whole line is the key and the value stays empty.
    const size_t space = line.find(' ');
    Line entry;
    entry.key = std::string(line.substr(0, space));
    if (space != std::string_view::npos) entry.value = std::string(line.substr(space + 1));
    entry.number = number;
    sections_.back().lines.push_back(std::move(entry));
  }
  // Reached only when the text was empty and the loop never ran.
  if (!versionSeen) return "empty file: not an image";
  return "";
}

// Comments, blank lines and line numbers are not written; a key with an empty value is written
// alone, which Parse reads back the same.
std::string ImageFile::Format() const {
  std::string text(kVersionLine);
  text += '\n';
  for (const Section& section : sections_) {
    text += '[' + section.name + "]\n";
    for (const Line& line : section.lines) {
      text += line.key;
      if (!line.value.empty()) text += ' ' + line.value;
      text += '\n';
    }
  }
  return text;
}

const ImageFile::Section* ImageFile::Find(std::string_view name) const {
  for (const Section& section : sections_)
    if (section.name == name) return &section;
  return nullptr;
}

ImageFile::Section& ImageFile::Add(std::string name) {
  sections_.push_back({std::move(name), {}, 0});
  return sections_.back();
}

std::string LineFault(const ImageFile::Line& line, const std::string& what) {
  return "line " + std::to_string(line.number) + ": " + what;
}

std::string ReadUnsigned(const ImageFile::Line& line, uint64_t max, uint64_t& value) {
  if (!ParseNumber(line.value, value) || value > max)
    return LineFault(line, "bad " + line.key + " value \"" + line.value + "\"");
  return "";
}

std::string ReadYesNo(const ImageFile::Line& line, bool& value) {
  if (line.value != "yes" && line.value != "no")
    return LineFault(line, line.key + " must be yes or no");
  value = line.value == "yes";
  return "";
}

}  // namespace reelpipe::emu
