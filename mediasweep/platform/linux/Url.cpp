/*
 * FileSystemPathOfURL first refuses any text with a character outside the URL set, a second '#',
 * or a '%' not followed by two hex digits. It then cuts the fragment and the scheme; after a
 * scheme the rest must begin with '/'. It drops the authority and the query, decodes each escape
 * and requires the result to be UTF-8. Text without a scheme is taken as a path, and one trailing
 * slash is dropped unless the path is just "/".
 */
#include "platform/Url.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace mediasweep {

namespace {

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte that the two hexadecimal digits after a '%' give; none unless both are digits.
std::optional<char> EscapedByte(std::string_view text, size_t percentAt) {
  // Both digits must exist, at percentAt + 1 and + 2; in "a%2" the '%' is at 1, and 1 + 2 >= 3
  // refuses it.
  if (percentAt + 2 >= text.size()) return std::nullopt;
  const char* first = text.data() + percentAt + 1;
  unsigned value = 0;
  // from_chars takes no sign or space, and checking end rejects "%4g", where only one digit is
  // read. Both cases of hex letters are accepted.
  const auto [end, error] = std::from_chars(first, first + 2, value, 16);
  if (error != std::errc() || end != first + 2) return std::nullopt;
  return static_cast<char>(value);
}

// Characters a URL may hold as they stand; '%' and '#' are checked apart. A table, since every
// byte of every URL in a project passes here.
constexpr auto kUrlCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  // Unreserved marks, sub-delimiters, ':', '/', '?', '@' and the brackets.
  for (unsigned char c : std::string_view("!$&'()*+,-./:;=?@_~[]")) table[c] = true;
  return table;
}();

bool IsUrlCharacter(char c) { return kUrlCharacters[static_cast<unsigned char>(c)]; }

bool IsWellFormed(std::string_view text) {
  bool sawHash = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '#') {
      if (sawHash) return false;
      sawHash = true;
    } else if (c == '%') {
      if (!EscapedByte(text, i)) return false;
      // Skips the two digits just checked.
      i += 2;
    } else if (!IsUrlCharacter(c)) {
      return false;
    }
  }
  return true;
}

// Length of the scheme, without its ':', or 0 when the text does not begin with one.
size_t SchemeLength(std::string_view text) {
  // Only a ':' after a letter and then letters, digits, '+', '-' or '.' makes a scheme. "file:"
  // gives 4; "relative/x" finds no ':' and gives 0.
  if (text.empty() || !IsAlpha(text[0])) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return i;
    if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) return 0;
  }
  return 0;
}

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // The lead byte needs `extra` bytes after it; "%E2%82" decodes to E2 82, one short, and is
    // refused.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms fall below their length's minimum: C0 AF gives 0x2F < 0x80. ED A0 80 gives
    // 0xD800, a surrogate.
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> FileSystemPathOfURL(std::string_view text) {
  if (!IsWellFormed(text)) return std::nullopt;

  // The fragment goes first, so a '?' or ':' after '#' plays no part.
  std::string_view rest = text.substr(0, text.find('#'));
  if (size_t scheme = SchemeLength(rest); scheme > 0) {
    rest.remove_prefix(scheme + 1);
    // An opaque URL such as "file:foo" names no file-system path.
    if (rest.empty() || rest[0] != '/') return std::nullopt;
  }
  if (rest.starts_with("//")) {
    size_t end = rest.find_first_of("/?", 2);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  rest = rest.substr(0, rest.find('?'));

  std::string path;
  path.reserve(rest.size());
  // Decoding after the splits keeps %2F, %23 and %3F as plain '/', '#' and '?' in the path.
  // Dereferencing is sound because IsWellFormed checked every escape.
  for (size_t percent; (percent = rest.find('%')) != std::string_view::npos;) {
    path += rest.substr(0, percent);
    path += *EscapedByte(rest, percent);
    rest.remove_prefix(percent + 3);
  }
  path += rest;
  if (!IsValidUtf8(path)) return std::nullopt;
  // Only one slash goes: "/dir//" becomes "/dir/".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace mediasweep
