/*
 * Tests Gunzip and StartsWithGzipMagic on members built by test::GzipMember. They check that input
 * expands, that damaged input is rejected and that the magic number is recognised.
 */
#include "Gunzip.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Failure.h"
#include "testing/GzipForTests.h"

namespace mediasweep {
namespace {

using test::GzipMember;

TEST(Gunzip, ExpandsEveryMember) {
  std::string large;
  for (int i = 0; i < 200000; ++i) large += "<Media>" + std::to_string(i) + "</Media>\n";
  EXPECT_EQ(Gunzip(GzipMember(large)), large);  // grows its buffer many times over
  EXPECT_EQ(Gunzip(GzipMember("")), "");
  EXPECT_EQ(Gunzip(GzipMember("<a>") + GzipMember("</a>")), "<a></a>");  // as gzip -d does
}

TEST(Gunzip, DamagedDataAreAFailure) {
  const std::string good = GzipMember("<PremiereData><Media/></PremiereData>");
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  std::string badCrc = good;
  badCrc[good.size() - 6] ^= 0x01;  // inside the trailer's checksum
  // Each bad input must throw Failure: a member one byte short, only its first 12 bytes, a flipped
  // middle byte, a wrong checksum, trailing junk and the bare two magic bytes. The size is
  // streamed so a failing case can be told apart.
  for (const std::string& bad : {good.substr(0, good.size() - 1), good.substr(0, 12), flipped,
                                 badCrc, good + "junk", std::string("\x1f\x8b", 2)}) {
    EXPECT_THROW(Gunzip(bad), Failure) << bad.size();
  }
}

TEST(Gunzip, TheMagicNumberIsTheFirstTwoBytes) {
  EXPECT_TRUE(StartsWithGzipMagic(GzipMember("x")));
  EXPECT_FALSE(StartsWithGzipMagic("<?xml"));
  EXPECT_FALSE(StartsWithGzipMagic("\x1f"));
  EXPECT_FALSE(StartsWithGzipMagic(""));
}

}  // namespace
}  // namespace mediasweep
