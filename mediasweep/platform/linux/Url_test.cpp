/*
 * Runs FileSystemPathOfURL over one table. Each URL is paired with the path it must give, or with
 * nullptr when it must be refused. A refused case that still yields a value prints that value.
 */
#include "platform/Url.h"

#include <gtest/gtest.h>

namespace mediasweep {
namespace {

struct UrlCase {
  const char* url;
  const char* path;  // nullptr: refused
};

TEST(FileSystemPathOfURL, FollowsTheUrlRules) {
  const UrlCase cases[] = {
      // Only the path counts, with every escape decoded.
      {"file:///Volumes/Media/a%20b.mov", "/Volumes/Media/a b.mov"},
      {"file://localhost/Volumes/x.aif", "/Volumes/x.aif"},
      {"file://elsewhere/Volumes/x.aif", "/Volumes/x.aif"},
      {"file://user@host:21/x?query=1#frag", "/x"},
      {"http://example.com/a/b", "/a/b"},
      {"file:/single/slash", "/single/slash"},
      {"file:///a%2Fb", "/a/b"},
      {"file:///a%23b%3Fc", "/a#b?c"},
      {"file:///caf%C3%A9", "/caf\xC3\xA9"},
      {"file:///caf%c3%a9", "/caf\xC3\xA9"},
      {"file:///p[1]/(x)!$&'*+,;=@~", "/p[1]/(x)!$&'*+,;=@~"},
      {"file:///dir/", "/dir"},
      {"file:///dir//", "/dir/"},
      {"file:///", "/"},
      {"file://host", ""},
      {"file://host?q", ""},
      // Without a scheme the text is a path.
      {"/plain/path%41", "/plain/pathA"},
      {"relative/x", "relative/x"},
      {"", ""},
      // Refused.
      {"file:///a b", nullptr},
      {"file:///a\"b", nullptr},
      {"file:///a|b", nullptr},
      {"file:///a\\b", nullptr},
      {"file:///caf\xC3\xA9", nullptr},
      {"file:///a%2", nullptr},
      {"file:///a%zz", nullptr},
      {"file:///a%-1", nullptr},
      {"file:///a%+1", nullptr},
      {"file:///a%4g", nullptr},
      {"file:///a% 4", nullptr},
      {"file:///a#b#c", nullptr},
      {"file:foo", nullptr},
      {"file:", nullptr},
      {"file:///%FF", nullptr},
      {"file:///%C0%AF", nullptr},
      {"file:///%ED%A0%80", nullptr},
      {"file:///%E2%82", nullptr},
  };
  for (const UrlCase& c : cases) {
    std::optional<std::string> path = FileSystemPathOfURL(c.url);
    if (c.path == nullptr) {
      EXPECT_FALSE(path.has_value()) << c.url << " gave " << path.value_or("");
    } else {
      // ASSERT ends the test at the first missing path, so the dereference below never reads an
      // empty optional.
      ASSERT_TRUE(path.has_value()) << c.url;
      EXPECT_EQ(*path, c.path) << c.url;
    }
  }
}

}  // namespace
}  // namespace mediasweep
