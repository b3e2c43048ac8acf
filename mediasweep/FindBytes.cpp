#include "FindBytes.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace mediasweep {

namespace {

constexpr size_t npos = std::string_view::npos;

// From start on, one position at a time.
size_t FindPlain(const char* s, size_t start, size_t last, std::string_view marker) {
  for (size_t i = start; i <= last; ++i) {
    if (s[i] == marker[0] && std::memcmp(s + i, marker.data(), marker.size()) == 0) return i;
  }
  return npos;
}

#if defined(__x86_64__)
// Only positions where the first, second and last marker bytes match are compared in full, so
// a first byte that is common in the text ("<" in XML) costs nothing extra; a search by the
// first byte alone stops at every one of them. Each advances `i` past the blocks it searched.
__attribute__((target("avx2"))) size_t FindAvx2(const char* s, size_t& i, size_t last,
                                                std::string_view marker) {
  const size_t n = marker.size();
  const __m256i first = _mm256_set1_epi8(marker[0]);
  const __m256i second = _mm256_set1_epi8(marker[1]);
  const __m256i end = _mm256_set1_epi8(marker[n - 1]);
  for (; i + 31 <= last; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
    auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second)),
        _mm256_cmpeq_epi8(c, end))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit + 1, marker.data() + 1, n - 2) == 0) return i + bit;
      mask &= mask - 1;
    }
  }
  return npos;
}

size_t FindSse2(const char* s, size_t& i, size_t last, std::string_view marker) {
  const size_t n = marker.size();
  const __m128i first = _mm_set1_epi8(marker[0]);
  const __m128i second = _mm_set1_epi8(marker[1]);
  const __m128i end = _mm_set1_epi8(marker[n - 1]);
  for (; i + 15 <= last; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second)),
                      _mm_cmpeq_epi8(c, end))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(s + i + bit + 1, marker.data() + 1, n - 2) == 0) return i + bit;
      mask &= mask - 1;
    }
  }
  return npos;
}
#endif

}  // namespace

size_t FindBytes(std::string_view text, std::string_view marker, size_t from) {
  if (from > text.size() || text.size() - from < marker.size()) return npos;
  if (marker.empty()) return from;
  const char* s = text.data();
  if (marker.size() == 1) {
    const void* at = std::memchr(s + from, marker[0], text.size() - from);
    return at == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(at) - s);
  }
  const size_t last = text.size() - marker.size();  // the last position a match can start at
  size_t i = from;
#if defined(__x86_64__)
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  const size_t found = hasAvx2 ? FindAvx2(s, i, last, marker) : FindSse2(s, i, last, marker);
  if (found != npos) return found;
#endif
  return FindPlain(s, i, last, marker);
}

}  // namespace mediasweep
