#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/Outcome.h"

namespace reelpipe::emu {

// A media changer that answers through the drive, as autoloaders that share the drive's
// address do. Element addresses are 16-bit; a tape is known by its volume tag.
struct ChangerConfig {
  bool present = false;
  uint16_t transport = 0;  // the one medium transport element
  uint16_t firstSlot = 0x1000;
  uint16_t slots = 0;
  uint16_t firstPort = 0x10;
  uint16_t ports = 0;
  uint16_t firstDrive = 1;
  uint16_t drives = 0;
  struct Tape {
    uint16_t element;
    std::string tag;                   // empty: the cartridge has no label
    std::optional<uint16_t> source{};  // where it came from; none: a slot is its own, else unknown
  };
  std::vector<Tape> tapes;         // where the cartridges lie at power-on
  std::vector<uint16_t> noAccess;  // elements the transport cannot reach
  bool portLocked = false;
};

// What is wrong with the layout (elements overlapping or beyond 16 bits) or with the
// cartridges and inaccessible elements it names; "" when nothing is.
std::string CheckChangerConfig(const ChangerConfig& config);

// The changer's elements and the commands that read and move them.
class Changer {
 public:
  explicit Changer(ChangerConfig config);

  Outcome ReadElementStatus(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                            Direction direction);
  Outcome MoveMedium(const uint8_t* cdb);
  // The element address assignment mode page (1Dh), 20 bytes.
  void PutAddressPage(uint8_t* page) const;

  // The volume tag in the element, or nullopt when it is empty or does not exist.
  std::optional<std::string> TapeIn(uint16_t element) const;
  bool portLocked() const { return portLocked_; }
  // The layout with the cartridges where they lie now and the port's lock, as an image keeps it.
  ChangerConfig State() const;

 private:
  struct Element {
    uint8_t type;  // 1 transport, 2 storage, 3 import/export, 4 data transfer
    uint16_t address;
    bool full = false;
    std::string tag;
    uint16_t source = 0;  // storage element the cartridge last came from; 0 unknown
    bool access = true;
  };
  Element* FindElement(uint16_t address);

  ChangerConfig config_;
  std::vector<Element> elements_;  // in ascending address order
  bool portLocked_ = false;
};

}  // namespace reelpipe::emu
