#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "App.h"
#include "testing/MemoryTextStream.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

class XmlMarkerScanners : public ::testing::Test {
 protected:
  ResultList Export(const std::string& text) {
    MemoryTextStream stream(text);
    stream.ReadAll();  // the scanner must rewind on its own
    return app.FCP_XMLExport(stream);
  }
  ResultList Session(const std::string& text) {
    MemoryTextStream stream(text);
    stream.ReadAll();
    return app.FCP_XMLSession(stream);
  }
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types};
};

using List = ResultList;

TEST_F(XmlMarkerScanners, ExportTakesTheSourceAfterEachAsset) {
  EXPECT_EQ(Export(R"(<asset id="r1" name="a b" src="file:///Volumes/X/a%20b.mov" start="0s" />)"),
            List{"/Volumes/X/a b.mov"});
  // Repeats stay, in text order; a value that is no URL gives an empty entry.
  EXPECT_EQ(Export(R"(<asset id="1" src="file:///V/a.mov" start="0s"/>)"
                   R"(<asset id="2" src="file:///V/a.mov" start="0s"/>)"
                   R"(<asset id="3" src="file:bad url" start="0s"/>)"),
            (List{"/V/a.mov", "/V/a.mov", ""}));
  EXPECT_TRUE(out.str().empty());
}

TEST_F(XmlMarkerScanners, ExportSearchesTheSourceBeyondItsAssetElement) {
  // The first asset has no src: the second asset's src is taken, and its own marker lies
  // before the resume point, so it adds nothing more.
  EXPECT_EQ(Export(R"(<asset id="1" name="n"/><asset id="2" src="file:///V/b.mov" x="y"/>)"),
            List{"/V/b.mov"});
  // A source before the first asset is not taken.
  EXPECT_EQ(Export(R"(<clip src="file:///V/early.mov" /><asset id="1" src="file:///V/c.mov" />)"),
            List{"/V/c.mov"});
}

TEST_F(XmlMarkerScanners, ExportValueEndsAtItsClosingQuoteWhateverFollows) {
  // Since FCPXML 1.9 the source sits on <media-rep .../>, its quote followed by "/>" or ">".
  const std::string export110 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
      "<fcpxml version=\"1.10\">\n <resources>\n"
      "  <asset id=\"r2\" name=\"a\" start=\"0s\" hasVideo=\"1\">\n"
      "   <media-rep kind=\"original-media\" src=\"file:///Volumes/X/a%20b.mov\"/>\n"
      "  </asset>\n"
      "  <asset id=\"r3\" name=\"b\" start=\"0s\">\n"
      "   <media-rep kind=\"original-media\" sig=\"0F\" src=\"file:///Volumes/X/b.mov\">\n"
      "    <bookmark>Ym9vaw==</bookmark>\n   </media-rep>\n  </asset>\n"
      "  <asset id=\"r4\" name=\"c\"><media-rep src=\"file:///Volumes/X/c.mov\"/></asset>\n"
      " </resources>\n</fcpxml>\n";
  EXPECT_EQ(Export(export110),
            (List{"/Volumes/X/a b.mov", "/Volumes/X/b.mov", "/Volumes/X/c.mov"}));
  // The search resumes right after the quote, so an asset marker directly behind it counts.
  EXPECT_EQ(Export(R"(<asset id=1 src="file:///V/a"<asset id=2 src="file:///V/b">)"),
            (List{"/V/a", "/V/b"}));
}

TEST_F(XmlMarkerScanners, ExportEndsWhereAMarkerIsMissingOrDiffers) {
  // No closing quote after the last source: the scan ends and the entries before remain.
  EXPECT_EQ(Export(R"(<asset id="1" src="file:///V/a"/><asset id="2" src="file:///V/b)"),
            List{"/V/a"});
  // Single quotes, another first attribute, two spaces, other letter case: nothing found.
  for (const char* text :
       {R"(<asset id="1" src='file:///V/a' />)", R"(<asset name="n" id="1" src="file:///V/a" />)",
        R"(<asset  id="1" src="file:///V/a" />)", R"(<ASSET id="1" SRC="file:///V/a" />)",
        "<asset id=", R"(<asset id="1" src="file:)", ""})
    EXPECT_EQ(Export(text), List{}) << text;
}

TEST_F(XmlMarkerScanners, SessionTakesEveryPathUrlContentUnchanged) {
  EXPECT_EQ(Session("<pathurl>file:///Volumes/X/a.mov</pathurl>"), List{"/Volumes/X/a.mov"});
  // Spaces and entity references reach the URL conversion untouched; a space spoils the URL.
  EXPECT_EQ(Session("<pathurl> file:///V/a</pathurl><pathurl>file:///V/a&amp;b</pathurl>"
                    "<pathurl></pathurl><pathurl>file:///V/a%26b</pathurl>"),
            (List{"", "/V/a&amp;b", "", "/V/a&b"}));
  EXPECT_EQ(Session("<pathurl>file:///V/a</pathurl><pathurl>file:///V/a</pathurl>"),
            (List{"/V/a", "/V/a"}));
}

TEST_F(XmlMarkerScanners, SessionEndsAtAMissingEndMarker) {
  EXPECT_EQ(Session("<pathurl>file:///V/a</pathurl><pathurl>file:///V/b"), List{"/V/a"});
  // The end marker is searched from just past the start marker, never inside it.
  EXPECT_EQ(Session("<pathurl></pathurl"), List{});
  for (const char* text : {"<pathurl id=\"1\">file:///V/a</pathurl>",
                           "<PathURL>file:///V/a</PathURL>", "<pathurl>", ""})
    EXPECT_EQ(Session(text), List{}) << text;
}

TEST_F(XmlMarkerScanners, MarkersInAnotherEncodingAreNotFound) {
  std::string utf16 = "\xFF\xFE";
  for (char c :
       std::string("<pathurl>file:///V/a</pathurl><asset id=\"1\" src=\"file:///V/a\" />")) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(Session(utf16), List{});
  EXPECT_EQ(Export(utf16), List{});
}

}  // namespace
}  // namespace mediasweep
