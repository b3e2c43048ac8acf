/*
 * Translates between a ChangerConfig and its text forms: the one-line layout of an option and the
 * lines of an image's changer section. Reading fills one config line by line. ParseChangerLayout
 * sets only the layout fields, so lines before and after the layout all count. The result is
 * handed out only once CheckChangerConfig passes. Writing takes the changer's current State, so
 * the saved image holds the moved cartridges and the port lock.
 */
#include "emu/ChangerImage.h"

#include <cstdint>
#include <vector>

#include "emu/Faults.h"

namespace reelpipe::emu {
namespace {

bool Element(std::string_view text, uint16_t& element) {
  uint64_t number = 0;
  // A number above 65535 is refused rather than cut to 16 bits.
  if (!ParseNumber(text, number) || number > 0xffff) return false;
  element = static_cast<uint16_t>(number);
  return true;
}

// COUNT@FIRST
bool Range(std::string_view text, uint16_t& count, uint16_t& first) {
  // Both sides go through Element, so counts are limited to 65535 just as addresses are.
  const size_t at = text.find('@');
  return at != std::string_view::npos && Element(text.substr(0, at), count) &&
         Element(text.substr(at + 1), first);
}

// Always returns at least one part. Adjacent separators or one at either end give empty parts, so
// "a::b" gives a, an empty part, and b.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

bool ParseChangerLayout(std::string_view text, ChangerConfig& config) {
  const std::vector<std::string_view> parts = Split(text, ':');
  // Works on a copy, so config is left as it was when any part fails. Fields other than the layout
  // and present carry over.
  ChangerConfig layout = config;
  // Exactly four parts: "0:2@1:24@4096:1@16" gives transport 0, 2 drives from 1, 24 slots from
  // 4096 and 1 port from 16. Overlaps are not checked here.
  if (parts.size() != 4 || !Element(parts[0], layout.transport) ||
      !Range(parts[1], layout.drives, layout.firstDrive) ||
      !Range(parts[2], layout.slots, layout.firstSlot) ||
      !Range(parts[3], layout.ports, layout.firstPort))
    return false;
  layout.present = true;
  config = layout;
  return true;
}

std::string ChangerLayoutText(const ChangerConfig& c) {
  // Always written in decimal, so a layout given as 0x1000 is written back as 4096.
  return std::to_string(c.transport) + ':' + std::to_string(c.drives) + '@' +
         std::to_string(c.firstDrive) + ':' + std::to_string(c.slots) + '@' +
         std::to_string(c.firstSlot) + ':' + std::to_string(c.ports) + '@' +
         std::to_string(c.firstPort);
}

std::string ReadChanger(const ImageFile& image, std::optional<ChangerConfig>& changer) {
  // Cleared first, so every fault return leaves it empty.
  changer.reset();
  const ImageFile::Section* section = image.Find("changer");
  if (section == nullptr) return "";
  ChangerConfig config;
  bool layoutSeen = false;
  for (const ImageFile::Line& line : section->lines) {
    if (line.key == "layout") {
      // A later layout line replaces an earlier one; cartridge and no-access lines count either
      // way.
      if (!ParseChangerLayout(line.value, config))
        return LineFault(line, "bad layout \"" + line.value + "\"");
      layoutSeen = true;
    } else if (line.key == "port-locked") {
      if (std::string fault = ReadYesNo(line, config.portLocked); !fault.empty()) return fault;
    } else if (line.key == "no-access") {
      uint16_t element = 0;
      if (!Element(line.value, element)) return LineFault(line, "bad element " + line.value);
      config.noAccess.push_back(element);
    } else if (line.key == "cartridge") {
      const std::vector<std::string_view> parts = Split(line.value, ' ');
      ChangerConfig::Tape tape;
      uint16_t source = 0;
      // The source is always stored, 0 included, so a reloaded cartridge never falls back to the
      // slot-as-home default. An optional third part is the tag, and more than three parts are
      // refused.
      if (parts.size() < 2 || parts.size() > 3 || !Element(parts[0], tape.element) ||
          !Element(parts[1], source))
        return LineFault(line, "bad cartridge \"" + line.value + "\"");
      tape.source = source;
      if (parts.size() == 3) tape.tag = parts[2];
      config.tapes.push_back(std::move(tape));
    } else {
      return LineFault(line, "unknown changer line " + line.key);
    }
  }
  if (!layoutSeen) return "the changer section has no layout";
  if (std::string fault = CheckChangerConfig(config); !fault.empty())
    return "the changer section: " + fault;
  changer = std::move(config);
  return "";
}

void AddChanger(ImageFile& image, const Changer& changer) {
  const ChangerConfig state = changer.State();
  ImageFile::Section& section = image.Add("changer");
  section.lines.push_back({"layout", ChangerLayoutText(state)});
  section.lines.push_back({"port-locked", state.portLocked ? "yes" : "no"});
  for (uint16_t element : state.noAccess)
    section.lines.push_back({"no-access", std::to_string(element)});
  for (const ChangerConfig::Tape& tape : state.tapes) {
    std::string value =
        std::to_string(tape.element) + ' ' + std::to_string(tape.source.value_or(0));
    if (!tape.tag.empty()) value += ' ' + tape.tag;
    section.lines.push_back({"cartridge", value});
  }
}

}  // namespace reelpipe::emu
