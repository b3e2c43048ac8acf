#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reelpipe::emu {

// The text of an --image file: a version line, then sections. A section opens with a line
// "[name]" and holds lines "key value", the value being the rest of the line (it may be empty
// or hold spaces). Blank lines and lines that begin with "#" are skipped. Each part of the
// emulator reads and writes its own sections, so new ones can be added without touching the
// others; a reader skips the sections it does not know.
class ImageFile {
 public:
  static constexpr std::string_view kVersionLine = "reelpipe-emu image 1";

  struct Line {
    std::string key;
    std::string value;
    int number = 0;  // in the file, for messages
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    int number = 0;
  };

  // "" or what is wrong with the text.
  std::string Parse(std::string_view text);
  std::string Format() const;

  const std::vector<Section>& sections() const { return sections_; }
  const Section* Find(std::string_view name) const;
  Section& Add(std::string name);

 private:
  std::vector<Section> sections_;
};

// Helpers for readers of a section: "" or a message naming the line.
std::string ReadUnsigned(const ImageFile::Line& line, uint64_t max, uint64_t& value);
std::string ReadYesNo(const ImageFile::Line& line, bool& value);
std::string LineFault(const ImageFile::Line& line, const std::string& what);

}  // namespace reelpipe::emu
