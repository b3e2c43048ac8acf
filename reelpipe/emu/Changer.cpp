/*
 * Models the changer as one vector of elements sorted by address, built from a ChangerConfig's
 * layout and cartridges, and answers READ ELEMENT STATUS and MOVE MEDIUM against it. The
 * constructor builds and sorts the vector so FindElement can binary-search it. The two commands
 * then read and change each element's full, tag and source fields in place. State copies those
 * fields back into a config that an image can keep. The constructor does no checking of its own;
 * CheckChangerConfig is where overlapping or out-of-range layouts are refused.
 */
#include "emu/Changer.h"

#include <algorithm>
#include <string>

namespace reelpipe::emu {

Changer::Changer(ChangerConfig config) : config_(std::move(config)) {
  // The transport comes first as a single element and is never given a cartridge; its access flag
  // stays true, but status never reports access for type 1.
  elements_.push_back({1, config_.transport, false, {}, 0});
  auto add = [&](uint8_t type, uint16_t first, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
      elements_.push_back({type, static_cast<uint16_t>(first + i), false, {}, 0});
  };
  // Type codes follow element status: 2 storage (slots), 3 import/export (ports), 4 data transfer
  // (drives). Addresses are first + i cut to 16 bits, which is why CheckChangerConfig refuses
  // ranges past 65535.
  add(2, config_.firstSlot, config_.slots);
  add(3, config_.firstPort, config_.ports);
  add(4, config_.firstDrive, config_.drives);
  // FindElement's lower_bound needs this order. The default layout sorts to transport 0, drives
  // from 1, port 16, then slots from 4096.
  std::sort(elements_.begin(), elements_.end(),
            [](const Element& a, const Element& b) { return a.address < b.address; });
  // This has to come after the sort, because FindElement depends on it.
  for (uint16_t address : config_.noAccess)
    if (Element* element = FindElement(address)) element->access = false;
  for (const auto& tape : config_.tapes) {
    // A cartridge naming a missing address or the transport is dropped without notice. With no
    // source given, a cartridge in a slot counts as home there; anywhere else its source is 0,
    // unknown.
    if (Element* element = FindElement(tape.element); element != nullptr && element->type != 1) {
      element->full = true;
      element->tag = tape.tag;
      element->source = tape.source.value_or(element->type == 2 ? element->address : 0);
    }
  }
  portLocked_ = config_.portLocked;
}

std::string CheckChangerConfig(const ChangerConfig& c) {
  struct Range {
    const char* name;
    uint32_t first, count;
  };
  const Range ranges[] = {{"transport", c.transport, 1},
                          {"drives", c.firstDrive, c.drives},
                          {"slots", c.firstSlot, c.slots},
                          {"ports", c.firstPort, c.ports}};
  for (const Range& a : ranges) {
    // Sums are done in 32 bits so a range may end exactly at 65535: 24 slots from 65512 reach
    // 65536 and pass, while 24 slots from 65513 are refused.
    if (a.first + a.count > 0x10000) return std::string("the ") + a.name + " go beyond 65535";
    for (const Range& b : ranges) {
      if (&a == &b || a.count == 0 || b.count == 0) continue;
      // Half-open ranges intersect when each starts before the other ends. For example, drives 2@1
      // cover 1 and 2 and a port 1@2 covers 2, so they overlap. Empty ranges are skipped, so a
      // zero count may sit anywhere.
      if (a.first < b.first + b.count && b.first < a.first + a.count)
        return std::string("the ") + a.name + " and the " + b.name + " overlap";
    }
  }
  auto isElement = [&](uint16_t address) {
    for (const Range& r : ranges)
      if (&r != &ranges[0] && address >= r.first && address < r.first + r.count) return true;
    return false;
  };
  std::vector<uint16_t> seen;
  for (const ChangerConfig::Tape& tape : c.tapes) {
    if (!isElement(tape.element))
      return "no drive, slot or port at " + std::to_string(tape.element) + " for a cartridge";
    if (std::find(seen.begin(), seen.end(), tape.element) != seen.end())
      return "two cartridges in " + std::to_string(tape.element);
    seen.push_back(tape.element);
    // A tag is empty, for an unlabeled cartridge, or up to 32 characters from '!' to '~'.
    // Thirty-two is also the field ReadElementStatus pads tags into.
    if (tape.tag.size() > 32) return "a volume tag longer than 32 characters";
    for (char ch : tape.tag)
      if (ch <= ' ' || ch > '~') return "a volume tag with a blank or unprintable character";
  }
  for (uint16_t address : c.noAccess)
    if (!isElement(address)) return "no drive, slot or port at " + std::to_string(address);
  return "";
}

// Layout and noAccess stay as configured. The tapes are rebuilt from the full elements in address
// order, each with its source set explicitly, so a reloaded slot holding a cartridge from
// elsewhere is not taken as its home.
ChangerConfig Changer::State() const {
  ChangerConfig state = config_;
  state.tapes.clear();
  for (const Element& element : elements_)
    if (element.full) state.tapes.push_back({element.address, element.tag, element.source});
  state.portLocked = portLocked_;
  return state;
}

Changer::Element* Changer::FindElement(uint16_t address) {
  auto it = std::lower_bound(elements_.begin(), elements_.end(), address,
                             [](const Element& e, uint16_t a) { return e.address < a; });
  // Null when no element has that address.
  return it != elements_.end() && it->address == address ? &*it : nullptr;
}

// A full element holding an unlabeled cartridge yields an empty string, not nullopt.
std::optional<std::string> Changer::TapeIn(uint16_t address) const {
  for (const Element& element : elements_)
    if (element.address == address && element.full) return element.tag;
  return std::nullopt;
}

void Changer::PutAddressPage(uint8_t* page) const {
  const ChangerConfig& c = config_;
  // Page code 1Dh with 18 bytes following, 20 in all. Bytes 18 and 19 are not written and depend
  // on the caller's zeroed buffer.
  page[0] = 0x1d;
  page[1] = 0x12;
  // Pairs of first address and count for the transport, slots, ports and drives, in that order.
  const uint16_t fields[] = {c.transport, 1,       c.firstSlot,  c.slots,
                             c.firstPort, c.ports, c.firstDrive, c.drives};
  for (size_t i = 0; i < 8; ++i) PutBe16(&page[2 + 2 * i], fields[i]);
}

Outcome Changer::ReadElementStatus(const uint8_t* cdb, uint8_t* buffer, uint32_t length,
                                   Direction direction) {
  // Byte 1 holds the VOLTAG bit and the element type code (0 for all types). The starting address
  // is in bytes 2-3, the number of elements in 4-5 and the allocation length in 7-9.
  const bool volumeTags = cdb[1] & 0x10;
  const uint8_t type = cdb[1] & 0x0f;
  const uint16_t start = static_cast<uint16_t>(Be16(&cdb[2]));
  const uint16_t count = static_cast<uint16_t>(Be16(&cdb[4]));
  const uint32_t allocation = Be24(&cdb[7]);
  if (type > 4) return Outcome::Illegal();
  // The starting address must itself be an element, although any element at or above it is
  // reported.
  if (FindElement(start) == nullptr) return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);

  // With volume tags, each descriptor carries a 36-byte primary volume tag field: 32 bytes of tag
  // and 4 left zero.
  const size_t descriptorLength = volumeTags ? 12 + 36 : 12;
  std::vector<uint8_t> data(8, 0);
  uint16_t reported = 0;
  uint16_t firstReported = 0;
  // Pages go in type order, and each page lists its elements in ascending address. The count caps
  // the total over all pages, so a count of 0 reports nothing and ends in the check below.
  for (uint8_t pageType = 1; pageType <= 4; ++pageType) {
    if (type != 0 && type != pageType) continue;
    const size_t pageStart = data.size();
    for (const Element& element : elements_) {
      if (element.type != pageType || element.address < start || reported == count) continue;
      // A page header is added only when the page gets its first descriptor, so a type with
      // nothing at or above start adds no page.
      if (data.size() == pageStart) data.resize(pageStart + 8, 0);
      if (reported++ == 0) firstReported = element.address;
      const size_t at = data.size();
      data.resize(at + descriptorLength, 0);
      uint8_t* d = &data[at];
      PutBe16(&d[0], element.address);
      // Bit 0 is full and bit 3 is accessible, which is never set for the transport.
      d[2] = static_cast<uint8_t>((element.full ? 0x01 : 0) |
                                  (pageType != 1 && element.access ? 0x08 : 0) |
                                  (pageType == 3 ? 0x32 : 0));  // I/E: import, in and out enabled
      // Bit 7 of byte 9 marks the source in bytes 10-11 as valid; a source of 0 leaves it clear.
      if (element.full && element.source != 0) {
        d[9] = 0x80;
        PutBe16(&d[10], element.source);
      }
      if (volumeTags && element.full && !element.tag.empty()) PutPadded(d + 12, 32, element.tag);
    }
    if (data.size() == pageStart) continue;
    uint8_t* page = &data[pageStart];
    page[0] = pageType;
    page[1] = volumeTags ? 0x80 : 0;
    PutBe16(&page[2], static_cast<uint32_t>(descriptorLength));
    // Bytes 5-7 give the descriptor bytes that follow this 8-byte page header.
    PutBe24(&page[5], static_cast<uint32_t>(data.size() - pageStart - 8));
  }
  if (reported == 0) return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  PutBe16(&data[0], firstReported);
  PutBe16(&data[2], reported);
  // Report bytes after the first 8. For 24 tagged slots that is 8 + 24 * 48 = 1160, or 1168 in all
  // before SendData applies the allocation length.
  PutBe24(&data[5], static_cast<uint32_t>(data.size() - 8));
  return Outcome::Good(SendData(data.data(), data.size(), allocation, buffer, length, direction));
}

Outcome Changer::MoveMedium(const uint8_t* cdb) {
  // Transport 0 is taken as the configured transport, whatever its address.
  const uint16_t transport = static_cast<uint16_t>(Be16(&cdb[2]));
  const uint16_t from = static_cast<uint16_t>(Be16(&cdb[4]));
  const uint16_t to = static_cast<uint16_t>(Be16(&cdb[6]));
  if (transport != 0 && transport != config_.transport)
    return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  Element* source = FindElement(from);
  Element* destination = FindElement(to);
  // Neither end may be a missing address or the transport. Accessibility is not checked here; it
  // only shows in element status.
  if (source == nullptr || destination == nullptr || source->type == 1 || destination->type == 1)
    return Outcome::Check(sense::kIllegalRequest, 0x21, 0x01);
  // The control byte's vendor bits lock (80h) or unlock (40h) the import/export port.
  const uint8_t lock = cdb[11] & 0xc0;
  // Locking needs the same port as source and destination. It is tested before the side and
  // empty-source checks, so an empty port can be locked.
  if (lock != 0 && from == to && source->type == 3) {
    portLocked_ = lock == 0x80;
    return Outcome::Good();
  }
  if (cdb[10] & 0x01) return Outcome::Illegal();  // cartridges have one side
  // The remaining checks go in this order: an empty source (3Bh/0Eh), a move onto itself that
  // changes nothing, a full destination (3Bh/0Dh), then the port lock.
  if (!source->full) return Outcome::Check(sense::kIllegalRequest, 0x3b, 0x0e);
  if (from == to) return Outcome::Good();
  if (destination->full) return Outcome::Check(sense::kIllegalRequest, 0x3b, 0x0d);
  // The lock only stops moves into or out of a port; moves between slots and drives go on while it
  // is locked.
  if (portLocked_ && (source->type == 3 || destination->type == 3))
    return Outcome::Check(sense::kNotReady, 0x04, 0x00);
  destination->full = true;
  destination->tag = std::move(source->tag);
  // A cartridge leaving a slot records that slot. One leaving a drive or port carries its earlier
  // source along, so a move from 4096 to drive 2 and then to port 16 still names 4096.
  destination->source = source->type == 2 ? source->address : source->source;
  source->full = false;
  source->tag.clear();
  source->source = 0;
  return Outcome::Good();
}

}  // namespace reelpipe::emu
