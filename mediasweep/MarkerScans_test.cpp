#include "MarkerScans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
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
    size_t length;
    std::string value;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  auto collect = [&](std::string_view text) {
    seen.clear();
    ScanLengthPrefixed(text, markers, [&](const LengthPrefixed& r) {
      seen.push_back({text[r.markerAt], r.markerAt, r.length, std::string(r.value)});
      return r.valueAt + r.length;
    });
    return seen;
  };
  // The first pass skips the N inside its value; the second pass finds it.
  EXPECT_EQ(collect("M\x03N\x01"
                    "aN\x01"
                    "c"),
            (std::vector<Seen>{{'M', 0, 3,
                                "N\x01"
                                "a"},
                               {'N', 2, 1, "a"},
                               {'N', 5, 1, "c"}}));
  // A length past the end takes what is left; a marker at the very end has no length byte.
  EXPECT_EQ(collect("M\x09"
                    "ab"),
            (std::vector<Seen>{{'M', 0, 9, "ab"}}));
  EXPECT_EQ(collect("xM"), (std::vector<Seen>{{'M', 1, 0, ""}}));
  EXPECT_EQ(collect("M\xFF"), (std::vector<Seen>{{'M', 0, 255, ""}}));
}

// The one-sweep scan visits exactly the records of the passes made one after the other,
// whatever the windows cut through: records, markers inside values, lengths past the end.
TEST(MarkerScans, OneSweepFindsTheRecordsOfTheSeparatePasses) {
  std::mt19937 random(8);
  const std::string_view markers[] = {"\xFC\x00\x02\x00"sv, "\x11\x00\x02\x00"sv};
  for (int round = 0; round < 20; ++round) {
    std::string text;
    while (text.size() < 700000) {
      const unsigned pick = random() % 8;
      if (pick < 2) text += markers[pick];
      text += static_cast<char>(pick < 2 ? random() % 256 : random() % 4);
    }
    text.resize(text.size() - random() % 6);  // ends inside a record now and then
    using Visit = std::tuple<size_t, size_t, std::string_view>;
    auto collect = [](auto scan, std::string_view bytes, std::span<const std::string_view> m) {
      std::vector<Visit> visits;
      scan(bytes, m, [&](const LengthPrefixed& r) {
        visits.emplace_back(r.markerAt, r.length, r.value);
        return r.valueAt + r.length;
      });
      std::sort(visits.begin(), visits.end());
      return visits;
    };
    const auto separate = collect([](auto... a) { ScanLengthPrefixed(a...); }, text, markers);
    const auto oneSweep =
        collect([](auto... a) { ScanLengthPrefixedInOneSweep(a...); }, text, markers);
    ASSERT_GT(separate.size(), 1000u);
    ASSERT_EQ(oneSweep, separate) << "round " << round;
  }
}

}  // namespace
}  // namespace mediasweep
