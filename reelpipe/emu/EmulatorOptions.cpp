/*
 * Turns the emulator's command line into an EmulatorOptions, using getopt_long over a table of
 * long options only, each mapped to an enum code. ParseEmulatorOptions reads options until the
 * first word that is not an option, or until "--". It bounds-checks numeric values and stores each
 * value either in the options or in their drive config. It then checks the changer settings as a
 * whole and records where reelpipe's own arguments begin. It returns an empty string on success
 * and, on the first bad word, a message naming it; kEmulatorUsage is the matching help text.
 */
#include "emu/EmulatorOptions.h"

#include <getopt.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "emu/ChangerImage.h"

namespace reelpipe::emu {

// Help text that describes each option of kLongOptions, how command numbers and ranges are written
// for the fault options, and the text layout of the image file.
const char kEmulatorUsage[] =
    "usage: reelpipe-emu [options] -- [reelpipe arguments]\n"
    "Runs reelpipe against emulated tape drives, with the real standard streams and exit status.\n"
    "  --drives N              number of drives (0 to 100, default 1)\n"
    "  --vendor V              vendor the drives report\n"
    "  --product P             product the drives report\n"
    "  --revision R            revision the drives report\n"
    "  --block-length L        fixed block length (0, the default, is variable-block mode)\n"
    "  --density CODE          density code MODE SENSE reports\n"
    "  --write-protect         the cartridge is write protected\n"
    "  --capacity BYTES        room for record data (0, the default, is no end)\n"
    "  --early-warning BYTES   record data after which writes report the end of medium\n"
    "  --unloaded              the cartridge is in the drive but not loaded: NOT READY until a\n"
    "                          LOAD\n"
    "  --partitions N          partitions of the cartridge, 1 (the default) or 2\n"
    "  --serial TEXT           unit serial number (default EMU followed by the drive's index)\n"
    "  --alert N               TapeAlert flag N (1 to 64) is set; repeatable\n"
    "  --alert-page HEX        the bytes LOG SENSE returns for the TapeAlert page, as pairs of\n"
    "                          hexadecimal digits (at most 1024 bytes), in place of the flags\n"
    "  --busy                  another user holds the drive\n"
    "  --check KIND:N:KEY:ASC:ASCQ\n"
    "                          the Nth command of KIND ends in CHECK CONDITION\n"
    "  --fail KIND:N:STEP      a step (cdb, range, timeout, execute) of the Nth command of KIND\n"
    "                          fails\n"
    "  --status KIND:N:STATUS  the Nth command of KIND is not carried out and ends with that\n"
    "                          task status (such as 0x08 BUSY, 0x18 RESERVATION CONFLICT)\n"
    "                          and no sense data\n"
    "  --trace FILE            one line per command: its block and data length\n"
    "  --tape FILE             the tape's records and filemarks after the run (with two\n"
    "                          partitions, each after a line \"partition P\")\n"
    "  --data FILE             the bytes of the records written, partition by partition\n"
    "  --image FILE            the cartridge kept between runs: read at the start when FILE\n"
    "                          exists (it then decides the block length, density, loaded state,\n"
    "                          partitions and position), written back at the end of a run that\n"
    "                          opened a drive\n"
    "  --command-words         run reelpipe in command-word mode (rewind, fsf, header, ...)\n"
    "  --changer TRANSPORT:DRIVES@FIRST:SLOTS@FIRST:PORTS@FIRST\n"
    "                          a media changer answers through the drive (an autoloader):\n"
    "                          its transport's address, then how many drives, storage slots\n"
    "                          and import/export ports it has and the address of the first\n"
    "                          of each, such as 0:2@1:24@4096:1@16\n"
    "  --cartridge ELEMENT[:TAG]\n"
    "                          a cartridge in that drive, slot or port of the changer at the\n"
    "                          start, with a volume tag of up to 32 printable characters or none\n"
    "  --no-access ELEMENT     the changer's transport cannot reach that element\n"
    "  --help                  this text\n"
    "Numbers are decimal or 0x hexadecimal. N of --check, --fail and --status is a command\n"
    "number counted from 1 per KIND, a range N-M, or N+ for the Nth and every later one; they\n"
    "repeat, and the last that names a command wins. KIND is one of modesense, requestsense,\n"
    "write, filemark, testunitready, inquiry, readposition, rewind, space, locate, read, erase,\n"
    "loadunload, modeselect, formatmedium, logsense, readelementstatus, movemedium (the moves\n"
    "and the port lock of openport), initializeelementstatus.\n"
    "The image FILE is text: the line \"reelpipe-emu image 1\", then sections. \"[drive]\" holds\n"
    "the lines \"loaded yes|no\", \"partition P\", \"position OBJECTS\", \"block-length L\" and\n"
    "\"density CODE\"; each \"[partition P]\" holds \"data NAME\" (the file, in the image's\n"
    "folder, that holds the bytes of the partition's records in order; FILE.pP when the run\n"
    "made it), \"overflowed yes|no\" (the end of data lies at the physical end) and its objects\n"
    "in order as \"record LENGTH COUNT\" and \"filemark COUNT\" lines. Blank lines and lines\n"
    "that begin with \"#\" are skipped. With a changer the image also holds \"[changer]\": its\n"
    "\"layout\" as --changer gives it, \"port-locked yes|no\", \"no-access ELEMENT\" lines and\n"
    "one \"cartridge ELEMENT SOURCE [TAG]\" line per cartridge (SOURCE: the element it came from,\n"
    "0 when unknown); an image that holds it decides the changer as well.\n";

namespace {

// Codes start at 256, above any byte value, so a code returned by getopt_long can never be
// mistaken for a short-option character or for the '?' and ':' it returns on errors.
enum Option : int {
  kDrives = 256,
  kVendor,
  kProduct,
  kRevision,
  kBlockLength,
  kDensity,
  kWriteProtect,
  kCapacity,
  kEarlyWarning,
  kBusy,
  kCheck,
  kFail,
  kTrace,
  kTape,
  kData,
  kHelp,
  kUnloaded,
  kPartitions,
  kSerial,
  kAlert,
  kAlertPage,
  kStatus,
  kImage,
  kCommandWords,
  kChanger,
  kCartridge,
  kNoAccess,
};

// Each entry has a null flag pointer, so getopt_long returns the entry's val as its code. The
// index it reports points into this array, which is where the spelt-out check finds the name. The
// all-zero entry ends the table, as getopt_long requires.
const option kLongOptions[] = {
    {"drives", required_argument, nullptr, kDrives},
    {"vendor", required_argument, nullptr, kVendor},
    {"product", required_argument, nullptr, kProduct},
    {"revision", required_argument, nullptr, kRevision},
    {"block-length", required_argument, nullptr, kBlockLength},
    {"density", required_argument, nullptr, kDensity},
    {"write-protect", no_argument, nullptr, kWriteProtect},
    {"capacity", required_argument, nullptr, kCapacity},
    {"early-warning", required_argument, nullptr, kEarlyWarning},
    {"busy", no_argument, nullptr, kBusy},
    {"check", required_argument, nullptr, kCheck},
    {"fail", required_argument, nullptr, kFail},
    {"trace", required_argument, nullptr, kTrace},
    {"tape", required_argument, nullptr, kTape},
    {"data", required_argument, nullptr, kData},
    {"help", no_argument, nullptr, kHelp},
    {"unloaded", no_argument, nullptr, kUnloaded},
    {"partitions", required_argument, nullptr, kPartitions},
    {"serial", required_argument, nullptr, kSerial},
    {"alert", required_argument, nullptr, kAlert},
    {"alert-page", required_argument, nullptr, kAlertPage},
    {"status", required_argument, nullptr, kStatus},
    {"image", required_argument, nullptr, kImage},
    {"command-words", no_argument, nullptr, kCommandWords},
    {"changer", required_argument, nullptr, kChanger},
    {"cartridge", required_argument, nullptr, kCartridge},
    {"no-access", required_argument, nullptr, kNoAccess},
    {nullptr, 0, nullptr, 0},
};

// getopt_long also accepts unambiguous prefixes, so this checks the word as typed: "--drives" and
// "--drives=3" pass, while "--drive" and "--drivesx" fail. In "--drives=3", the word after "--" is
// longer than "drives", starts with it, and has '=' at index 6.
bool IsSpeltOut(std::string_view word, std::string_view name) {
  if (word.substr(0, 2) != "--") return false;
  word.remove_prefix(2);
  return word == name || (word.size() > name.size() && word.substr(0, name.size()) == name &&
                          word[name.size()] == '=');
}

// Needs an even number of digits, and at most 2048 digits, which is 1024 bytes. For example,
// "0a1F" becomes {0x0a, 0x1f}, while empty text gives an empty vector and true. On a bad pair the
// vector may be partly filled, so the caller fills a local vector and only moves it into the
// config on success.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
  if (text.size() % 2 != 0 || text.size() > 2048) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    uint64_t byte = 0;
    // Each pair is given a "0x" prefix so that ParseNumber reads it as hexadecimal.
    if (!ParseNumber("0x" + std::string(text.substr(i, 2)), byte)) return false;
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

}  // namespace

// Fills options in place, starting from whatever the caller put there. A repeated scalar option
// keeps its last value. The list options (--check, --fail, --status, --alert, --cartridge,
// --no-access) append one entry per use.
std::string ParseEmulatorOptions(int argc, char** argv, EmulatorOptions& options) {
  // getopt_long keeps state between calls and may permute its vector: start afresh on a copy.
  std::vector<char*> args(argv, argv + argc);
  // The trailing null makes args.data() look like a real argv; argc still counts only the words.
  args.push_back(nullptr);
  // Setting optind to 0 rather than 1 makes glibc's getopt reinitialise all of its internal state,
  // so a second call parses from scratch.
  optind = 0;
  // Silences getopt's own messages; errors come back as the '?' and ':' codes and are reported
  // through the returned string.
  opterr = 0;
  for (;;) {
    int index = -1;
    // "+": stop at the first word that is not an option, as reelpipe's arguments follow "--".
    const int code = getopt_long(argc, args.data(), "+:", kLongOptions, &index);
    // -1 comes at the end of the words, at the first non-option word (because of "+"), or right
    // after getopt consumes "--". The leading ':' in the option string makes a missing value
    // return ':' rather than '?'.
    if (code == -1) break;
    // optind has already moved past what was consumed, so this is the last word read; for
    // "--vendor X" that is "X", not the option.
    const char* word = args[static_cast<size_t>(optind - 1)];
    if (code == '?') return "unknown option " + std::string(word);
    if (code == ':') return std::string(word) + " needs a value";
    // With "--vendor X", optarg points at the word "X" itself, so step back one more word to name
    // the option. With "--vendor=X", optarg points inside the word, so the word stays as it is.
    if (optarg != nullptr && optarg == word) word = args[static_cast<size_t>(optind - 2)];
    // Options are spelt out in full; an abbreviation may be meant for a later option.
    if (!IsSpeltOut(word, kLongOptions[index].name)) return "unknown option " + std::string(word);
    // Options without a value leave optarg null, so their value is empty.
    const std::string_view value = optarg ? optarg : "";
    uint64_t number = 0;
    // The limit is inclusive: --drives 100 passes and 101 fails. The parsed value is left in
    // number for the case below to store.
    auto numeric = [&](uint64_t limit) { return ParseNumber(value, number) && number <= limit; };
    switch (code) {
      case kDrives:
        if (!numeric(100)) return "bad --drives value";
        options.drives = static_cast<int>(number);
        break;
      case kVendor:
        options.config.identity.vendor = value;
        break;
      case kProduct:
        options.config.identity.product = value;
        break;
      case kRevision:
        options.config.identity.revision = value;
        break;
      case kBlockLength:
        // The limit keeps the length within 24 bits; 0 is variable-block mode.
        if (!numeric(0xffffff)) return "bad --block-length value";
        options.config.blockLength = static_cast<uint32_t>(number);
        break;
      case kDensity:
        if (!numeric(0xff)) return "bad --density value";
        options.config.density = static_cast<uint8_t>(number);
        break;
      case kWriteProtect:
        options.config.writeProtect = true;
        break;
      case kCapacity:
        // With UINT64_MAX as the limit, only a value that does not parse is refused.
        if (!numeric(UINT64_MAX)) return "bad --capacity value";
        options.config.capacity = number;
        break;
      case kEarlyWarning:
        if (!numeric(UINT64_MAX)) return "bad --early-warning value";
        options.config.earlyWarning = number;
        break;
      case kBusy:
        options.busy = true;
        break;
      case kCheck: {
        auto check = ParseCheckFault(value);
        if (!check) return "bad --check value: " + std::string(value);
        options.config.checks.push_back(*check);
        break;
      }
      case kFail: {
        auto fail = ParseFailFault(value);
        if (!fail) return "bad --fail value: " + std::string(value);
        options.config.fails.push_back(*fail);
        break;
      }
      case kTrace:
        options.trace = value;
        break;
      case kTape:
        options.tape = value;
        break;
      case kData:
        options.data = value;
        break;
      case kHelp:
        options.help = true;
        break;
      case kUnloaded:
        options.config.unloaded = true;
        break;
      case kPartitions:
        // numeric's lower bound is 0, so 0 is refused separately, leaving 1 or 2.
        if (!numeric(2) || number == 0) return "bad --partitions value";
        options.config.partitions = static_cast<uint32_t>(number);
        break;
      case kSerial:
        // An empty value, as in "--serial=", is refused rather than stored.
        if (value.empty()) return "bad --serial value";
        options.config.serial = value;
        break;
      case kAlert:
        // Flags run from 1 to 64, so 0 is refused on its own.
        if (!numeric(64) || number == 0) return "bad --alert value";
        options.config.tapeAlerts.push_back(static_cast<int>(number));
        break;
      case kAlertPage: {
        std::vector<uint8_t> page;
        if (!ParseHexBytes(value, page)) return "bad --alert-page value";
        // A later --alert-page replaces the whole earlier page rather than adding to it.
        options.config.alertPage = std::move(page);
        break;
      }
      case kStatus: {
        auto status = ParseStatusFault(value);
        if (!status) return "bad --status value: " + std::string(value);
        options.config.statuses.push_back(*status);
        break;
      }
      case kImage:
        options.image = value;
        break;
      case kCommandWords:
        options.commandWords = true;
        break;
      case kChanger:
        // The layout is parsed straight into the config's changer; the failure message quotes the
        // value as given.
        if (!ParseChangerLayout(value, options.config.changer))
          return "bad --changer value: " + std::string(value);
        break;
      case kCartridge: {
        // ELEMENT is everything before the first colon, and the tag is everything after it,
        // including any further colons. With no colon, substr(0, npos) is the whole value and the
        // tag is left untouched. For example, "4096:VOL001" gives element 4096 and tag "VOL001".
        const size_t colon = value.find(':');
        ChangerConfig::Tape tape;
        if (!ParseNumber(value.substr(0, colon), number) || number > 0xffff)
          return "bad --cartridge value: " + std::string(value);
        tape.element = static_cast<uint16_t>(number);
        if (colon != std::string_view::npos) tape.tag = value.substr(colon + 1);
        options.config.changer.tapes.push_back(std::move(tape));
        break;
      }
      case kNoAccess:
        if (!numeric(0xffff)) return "bad --no-access value";
        options.config.changer.noAccess.push_back(static_cast<uint16_t>(number));
        break;
      // Every code in kLongOptions has its own case, so this only catches a code from outside the
      // table.
      default:
        return "unknown option " + std::string(word);
    }
  }
  // The changer is checked only after the loop, because --cartridge and --no-access may come
  // before --changer on the line.
  const ChangerConfig& changer = options.config.changer;
  // Cartridges and unreachable elements without a changer are refused rather than ignored.
  if (!changer.present && (!changer.tapes.empty() || !changer.noAccess.empty()))
    return "--cartridge and --no-access need --changer";
  // CheckChangerConfig returns an empty string when the layout, cartridges and access list agree;
  // otherwise its message is passed on with a prefix.
  if (changer.present) {
    if (std::string fault = CheckChangerConfig(changer); !fault.empty())
      return "bad changer: " + fault;
  }
  // Stopped at a word that is not an option rather than after "--".
  if (optind < argc && std::string_view(args[static_cast<size_t>(optind - 1)]) != "--")
    return "unknown option " + std::string(args[static_cast<size_t>(optind)]);
  // For "reelpipe-emu --drives 2 -- -f x", getopt consumes "--" and stops with optind 4, so
  // reelpipe's arguments start at "-f". If a stray word such as "foo" comes before any "--", the
  // word before it is not "--", and "foo" is reported as an unknown option.
  options.firstProgramArg = optind;
  return "";
}

}  // namespace reelpipe::emu
