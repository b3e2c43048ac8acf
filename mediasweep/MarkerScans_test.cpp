#include "MarkerScans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mediasweep {
namespace {

using namespace std::string_view_literals;

TEST(MarkerScans, MarkerScanResumesWhereTheVisitorSays) {
  const std::string_view text = "xAAAAyAA";
  std::vector<size_t> everyByte, pastMarker, untilFirst;
  ScanMarker(text, "AA", [&](size_t m) {
    everyByte.push_back(m);
    return m + 1;
  });
  ScanMarker(text, "AA", [&](size_t m) {
    pastMarker.push_back(m);
    return m + 2;
  });
  ScanMarker(text, "AA", [&](size_t m) {
    untilFirst.push_back(m);
    return kEndScan;
  });
  EXPECT_EQ(everyByte, (std::vector<size_t>{1, 2, 3, 6}));
  EXPECT_EQ(pastMarker, (std::vector<size_t>{1, 3, 6}));
  EXPECT_EQ(untilFirst, (std::vector<size_t>{1}));

  std::vector<size_t> none;
  ScanMarker("", "AA", [&](size_t m) {
    none.push_back(m);
    return m + 1;
  });
  ScanMarker("A", "AA", [&](size_t m) {
    none.push_back(m);
    return m + 1;
  });
  ScanMarker("AA", "AA", [&](size_t m) {
    none.push_back(m);
    return size_t{1000};
  });
  EXPECT_EQ(none, (std::vector<size_t>{0}));
}

TEST(MarkerScans, ValuesBetweenStartAndEndMarkers) {
  std::vector<std::string> values;
  auto collect = [&](const Delimited& d) {
    values.emplace_back(d.value);
    return d.endAt + 1;
  };
  ScanBetween("<a>1</a><a></a>x<a><a>2</a><a>3", "<a>", "</a>", collect);
  // The third start marker's value runs to the next end marker, over another start marker;
  // the last start marker has no end marker and ends the scan.
  EXPECT_EQ(values, (std::vector<std::string>{"1", "", "<a>2"}));
  // The end marker is searched from the value's start on, never inside the start marker.
  values.clear();
  ScanBetween("<<<", "<<", "<", collect);
  EXPECT_EQ(values, (std::vector<std::string>{""}));
  EXPECT_FALSE(ValueUpTo("abc", 0, "x"));
  EXPECT_EQ(ValueUpTo("abcx", 1, "x")->value, "bc");
}

TEST(MarkerScans, LengthPrefixedPassesOnePerMarker) {
  constexpr std::string_view markers[] = {"M"sv, "N"sv};
  struct Seen {
    char marker;
    size_t at;
    bool hasLength;
    std::string value;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  auto collect = [&](std::string_view text) {
    seen.clear();
    ScanLengthPrefixed(text, markers, [&](const LengthPrefixed& r) {
      seen.push_back({text[r.markerAt], r.markerAt, r.hasLength, std::string(r.value)});
      return r.valueAt + r.length;
    });
    return seen;
  };
  // The first pass skips the N inside its value; the second pass finds it.
  EXPECT_EQ(collect("M\x03N\x01"
                    "aN\x01"
                    "c"),
            (std::vector<Seen>{{'M', 0, true,
                                "N\x01"
                                "a"},
                               {'N', 2, true, "a"},
                               {'N', 5, true, "c"}}));
  // A length past the end takes what is left; a marker at the very end has no length byte.
  EXPECT_EQ(collect("M\x09"
                    "ab"),
            (std::vector<Seen>{{'M', 0, true, "ab"}}));
  EXPECT_EQ(collect("xM"), (std::vector<Seen>{{'M', 1, false, ""}}));
  EXPECT_EQ(collect("M\xFF"), (std::vector<Seen>{{'M', 0, true, ""}}));
}

}  // namespace
}  // namespace mediasweep
