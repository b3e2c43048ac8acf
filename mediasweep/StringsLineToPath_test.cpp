#include "StringsLineToPath.h"

#include <gtest/gtest.h>

#include <string>

namespace mediasweep {
namespace {

TEST(StringsLineToPath, RewritesAColonPath) {
  struct Case {
    std::string line;
    std::string path;
  };
  const std::string longName = "V:" + std::string(198, 'x');
  const Case cases[] = {
      {"Disk:Users:me:a.mov", "/Volumes/Disk/Users/me/a.mov"},
      {"a/b:cde:f", "/Volumes/a\\/b/cde/f"},
      // "&" is 38, the length of what follows it.
      {"&Media Disk:Projects:Clips:clip 1/2.mov",
       "/Volumes/Media Disk/Projects/Clips/clip 1\\/2.mov"},
      {"x:y:z", "/Volumes/x/y/z"},
      {"%Disk:Users:me:Music:Projects:Loop.aif", "/Volumes/Disk/Users/me/Music/Projects/Loop.aif"},
      // Bytes, not characters: 37 bytes follow the "%" though they make 36 UTF-8 characters.
      {"%Disk:Users:me:Music:Projects:\xC3\xA9op.aif",
       "/Volumes/Disk/Users/me/Music/Projects/\xC3\xA9op.aif"},
      // A first byte of 200 is a length, not a negative character.
      {"\xC8" + longName, "/Volumes/V/" + std::string(198, 'x')},
      {"\xC7" + longName, "/Volumes/\xC7V/" + std::string(198, 'x')},
      {"", "/Volumes/"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringsLineToPath(c.line), c.path) << c.line;
}

}  // namespace
}  // namespace mediasweep
