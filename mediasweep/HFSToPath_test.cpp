#include "HFSToPath.h"

#include <gtest/gtest.h>

#include <string>

namespace mediasweep {
namespace {

TEST(HFSToPath, DropsNulBytesThenTurnsColonsIntoSlashes) {
  struct Case {
    std::string hfs;
    std::string path;
  } cases[] = {
      {"a:b:c", "/Volumes/a/b/c"},
      {"Disk:Users:me:Loop.aif", "/Volumes/Disk/Users/me/Loop.aif"},
      {std::string("\0a\0:\0b", 6), "/Volumes/a/b"},
      {"a/b:c", "/Volumes/a/b/c"},  // a slash already there stays
      {"::x:", "/Volumes///x/"},    // nothing merged or removed
      {"", "/Volumes/"},
      {"\xC3\xA9t\xE9", "/Volumes/\xC3\xA9t\xE9"},  // other bytes untouched
  };
  for (const Case& c : cases) EXPECT_EQ(HFSToPath(c.hfs), c.path) << c.hfs;
}

}  // namespace
}  // namespace mediasweep
