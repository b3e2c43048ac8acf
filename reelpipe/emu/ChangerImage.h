#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "emu/Changer.h"
#include "emu/ImageFile.h"

namespace reelpipe::emu {

// The layout as --changer gives it: TRANSPORT:DRIVES@FIRST:SLOTS@FIRST:PORTS@FIRST, numbers
// decimal or 0x hexadecimal. Sets the layout fields and present; false when the text is bad.
bool ParseChangerLayout(std::string_view text, ChangerConfig& config);
std::string ChangerLayoutText(const ChangerConfig& config);

// The changer in an image, a section of its own:
//
//   [changer]
//   layout 0:2@1:24@4096:1@16
//   port-locked no
//   no-access 4099
//   cartridge 4096 4096 TAPE01L6   (element, the element it came from or 0, the volume tag)
//   cartridge 1 0
//
// changer stays empty when the image has no such section; "" or what is wrong.
std::string ReadChanger(const ImageFile& image, std::optional<ChangerConfig>& changer);
void AddChanger(ImageFile& image, const Changer& changer);

}  // namespace reelpipe::emu
