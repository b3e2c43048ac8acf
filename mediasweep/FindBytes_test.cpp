/*
 * Tests FindBytes against std::string_view::find as the reference. Random short texts and markers
 * cover every start position, including the point where one more position leaves too little text.
 * Long texts check matches that sit at or across the 16- and 32-byte block edges of the vector
 * search. The fixed seed makes every run check the same cases.
 */
#include "FindBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace mediasweep {
namespace {

// Agrees with string_view::find everywhere: every start position, block boundary and text end,
// on a small alphabet so that partial matches are common.
TEST(FindBytes, AgreesWithTheStandardSearch) {
  std::mt19937 random(11);
  // Four letters, among them NUL and "<", so partial matches and embedded zero bytes occur often.
  const std::string alphabet("ab\0<", 4);
  auto pick = [&](size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string text = pick(random() % 150);
    // Marker lengths 0 to 5 reach the empty-marker and single-byte paths as well as the block
    // search.
    const std::string marker = pick(random() % 6);
    // from runs one past the text's end, where the answer must be npos.
    for (size_t from = 0; from <= text.size() + 1; ++from) {
      ASSERT_EQ(FindBytes(text, marker, from), std::string_view(text).find(marker, from))
          << "text " << text.size() << " marker " << marker.size() << " from " << from;
    }
  }
}

TEST(FindBytes, FindsMarkersInLongTexts) {
  // Every byte equals the marker's first byte, so a search keyed on the first byte alone would
  // stop at every position.
  std::string text(1 << 20, '<');
  const std::string marker = "<pathurl>";
  // 31 and 32 put the marker across and at the start of a 32-byte block, 4097 at an odd place, and
  // the last case ends it at the text's end.
  for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{4097}, text.size() - marker.size()}) {
    std::string t = text;
    t.replace(at, marker.size(), marker);
    EXPECT_EQ(FindBytes(t, marker, 0), at);
    EXPECT_EQ(FindBytes(t, marker, at + 1), std::string_view::npos);
  }
  EXPECT_EQ(FindBytes(text, marker, 0), std::string_view::npos);
}

}  // namespace
}  // namespace mediasweep
