/*
 * Tests App::PPCS6_XMLSession on project texts built by Project and Media and read through Read at
 * a given stage code. Stage 3 prints nothing and adds no no-media entry, while the other stages
 * echo the loaded text and each match. The cases cover which elements count, path rewriting,
 * failed or rootless loads, gzip input and UTF-16 text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "App.h"
#include "platform/Failure.h"
#include "testing/GzipForTests.h"
#include "testing/MemoryTextStream.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

std::string Project(const std::string& mediaElements) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PremiereData Version=\"3\">\n" +
         mediaElements + "\n</PremiereData>\n";
}

std::string Media(const std::string& path) {
  return "  <Media ObjectUID=\"u\">\n    <ActualMediaFilePath>" + path +
         "</ActualMediaFilePath>\n  </Media>\n";
}

struct Outcome {
  ResultList result;
  std::string printed;
};

// Builds a fresh App for each call with the given stage code and keeps both the returned list and
// everything printed.
Outcome Read(const std::string& text, int stageCode) {
  std::ostringstream out;
  test::FakeFileTypes types;
  App app(out, types, stageCode);
  MemoryTextStream stream(text);
  Outcome run;
  run.result = app.PPCS6_XMLSession("/folder", stream);
  run.printed = out.str();
  return run;
}

using List = ResultList;

TEST(PPCS6_XMLSession, BetaStagePrintsTheTextAndEachMatch) {
  const std::string text = Project(Media("/Volumes/X/a.mov") + Media("/Volumes/X/b.mov"));
  const Outcome run = Read(text, 2);
  EXPECT_EQ(run.result, (List{"/Volumes/X/a.mov", "/Volumes/X/b.mov"}));
  // Each print ends with a line break, so the echoed text is followed by "\n" before the match
  // lines.
  EXPECT_EQ(run.printed, text + "\n" +
                             "matched Media entry\nmatched child entry\n"
                             "matched Media entry\nmatched child entry\n");
}

TEST(PPCS6_XMLSession, FinalStagePrintsNothing) {
  const Outcome run = Read(Project(Media("/Volumes/X/a.mov")), 3);
  EXPECT_EQ(run.result, List{"/Volumes/X/a.mov"});
  EXPECT_EQ(run.printed, "");
}

// Only ActualMediaFilePath elements directly inside a root-level Media count, and names are
// compared after any prefix, so the namespaced pair is taken. Lowercase media, a deeper path and a
// path directly under the root are not taken. Repeats are kept.
TEST(PPCS6_XMLSession, TakesOnlyPathsDirectlyInsideRootMediaElements) {
  const std::string text = Project(
      "<Media><ActualMediaFilePath>/V/1</ActualMediaFilePath><Other/>"
      "<ActualMediaFilePath>/V/2</ActualMediaFilePath>"
      "<ActualMediaFilePath>/V/1</ActualMediaFilePath></Media>"
      "<Media><Deeper><ActualMediaFilePath>/V/deep</ActualMediaFilePath></Deeper></Media>"
      "<ActualMediaFilePath>/V/under-root</ActualMediaFilePath>"
      "<media><ActualMediaFilePath>/V/lower</ActualMediaFilePath></media>"
      "<p:Media xmlns:p=\"urn:p\"><q:ActualMediaFilePath xmlns:q=\"urn:q\">/V/ns"
      "</q:ActualMediaFilePath></p:Media>");
  const Outcome run = Read(text, 3);
  EXPECT_EQ(run.result, (List{"/V/1", "/V/2", "/V/1", "/V/ns"}));
}

// No body has a Media element holding a direct path, so stage 2 adds the no-media entry and stage
// 3 returns an empty list.
TEST(PPCS6_XMLSession, NoPathTakenGivesTheNoMediaEntryBeforeTheFinalStage) {
  for (const std::string& body :
       {std::string(), std::string("<Media/>"),
        std::string("<Media><x><ActualMediaFilePath>/V/a</ActualMediaFilePath></x></Media>"),
        std::string("<ActualMediaFilePath>/V/a</ActualMediaFilePath>")}) {
    EXPECT_EQ(Read(Project(body), 2).result, List{"No media assets found"}) << body;
    EXPECT_EQ(Read(Project(body), 3).result, List{}) << body;
  }
}

// Both empty forms have no text child, so first_child().value() gives an empty string and the
// entry is still kept.
TEST(PPCS6_XMLSession, AnElementWithoutTextGivesAnEmptyEntry) {
  const Outcome run = Read(Project("<Media><ActualMediaFilePath/>"
                                   "<ActualMediaFilePath></ActualMediaFilePath>"
                                   "<ActualMediaFilePath>/V/a</ActualMediaFilePath></Media>"),
                           2);
  EXPECT_EQ(run.result, (List{"", "", "/V/a"}));
}

// In "..\..\Volumes\X\a.mov" each ".\" first becomes "\", giving ".\.\Volumes\X\a.mov". After the
// slash swap no "../Volumes/" remains, so the result is "././Volumes/X/a.mov". In
// "..//../Volumes///a.mov" both "../" are removed and the doubled slashes are then merged, giving
// "/Volumes/a.mov".
TEST(PPCS6_XMLSession, RewritesSeparatorsAndClimbsToVolumes) {
  const struct {
    const char* value;
    const char* entry;
  } cases[] = {
      {R"(C:\Media\clip.mov)", "C:/Media/clip.mov"},
      {R"(.\clip.mov)", "/clip.mov"},
      {R"(..\..\Volumes\X\a.mov)", "././Volumes/X/a.mov"},
      {"/Users/me/../Volumes/X/a.mov", "/Users/me/Volumes/X/a.mov"},
      {"../../Volumes/X/a.mov", "Volumes/X/a.mov"},
      {"//../Volumes/X/a.mov", "/Volumes/X/a.mov"},
      {"/Volumes/X//a.mov", "/Volumes/X//a.mov"},
      {R"(\\server\share\a.mov)", "//server/share/a.mov"},
      {"..//../Volumes///a.mov", "/Volumes/a.mov"},
      {"/a/../volumes/x", "/a/../volumes/x"},  // letter case counts
      {"a &amp; b", "a & b"},                  // the reader's text, references replaced
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(Project("<Media><ActualMediaFilePath>" + std::string(c.value) +
                           "</ActualMediaFilePath></Media>"),
                   3)
                  .result,
              List{c.entry})
        << c.value;
  }
}

// The nodes parsed before the error stay in the document, so the cut text still yields "/V/a". At
// every stage the status number is printed instead of the text.
TEST(PPCS6_XMLSession, AFailedLoadPrintsItsNumberAndWalksWhatWasRead) {
  // Cut off inside a later element: the tree read so far is still walked.
  const std::string cut =
      "<Root><Media><ActualMediaFilePath>/V/a</ActualMediaFilePath></Media><Med";
  for (int stage : {2, 3}) {
    const Outcome run = Read(cut, stage);
    EXPECT_EQ(run.printed.rfind("Loading XML content failed - ", 0), 0u) << run.printed;
    EXPECT_EQ(run.printed.find("<Root>"), std::string::npos);  // the text is not printed
    EXPECT_EQ(run.result.front(), "/V/a");
  }
  EXPECT_EQ(Read(cut, 3).printed, "Loading XML content failed - 11\n");
}

// Empty or bare text leaves the document without a first child, so the reader prints the load
// status and then throws.
TEST(PPCS6_XMLSession, ATextWithoutRootEndsTheRunWithAFailure) {
  for (const std::string& text : {std::string(), std::string("just text")}) {
    std::ostringstream out;
    test::FakeFileTypes types;
    App app(out, types, 2);
    MemoryTextStream stream(text);
    EXPECT_THROW(app.PPCS6_XMLSession("", stream), Failure);
    EXPECT_EQ(out.str(), "Loading XML content failed - 16\n");
  }
}

// The stream holds a gzip member, so the reader expands it and echoes the expanded text rather
// than the compressed bytes.
TEST(PPCS6_XMLSession, ExpandsACompressedProjectAndPrintsTheExpandedText) {
  const std::string text = Project(Media("/Volumes/X/a.mov"));
  std::ostringstream out;
  test::FakeFileTypes types;
  App app(out, types, 2);
  MemoryTextStream packed(test::GzipMember(text));
  EXPECT_EQ(app.PPCS6_XMLSession("", packed), List{"/Volumes/X/a.mov"});
  EXPECT_EQ(out.str(), text + "\nmatched Media entry\nmatched child entry\n");

  // Cut short: a failed read, before anything is printed.
  out.str("");
  // Half a member fails inside Gunzip, before the load and before anything is printed.
  const std::string whole = test::GzipMember(text);
  MemoryTextStream cut(whole.substr(0, whole.size() / 2));
  EXPECT_THROW(app.PPCS6_XMLSession("", cut), Failure);
  EXPECT_EQ(out.str(), "");
}

// An FF FE mark followed by each byte paired with a 00 byte gives little-endian UTF-16, which the
// XML loader detects and reads.
TEST(PPCS6_XMLSession, ReadsAProjectStoredInUtf16) {
  std::string utf16 = "\xFF\xFE";
  for (char c : Project(Media("/Volumes/X/a.mov"))) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(Read(utf16, 3).result, List{"/Volumes/X/a.mov"});
}

}  // namespace
}  // namespace mediasweep
