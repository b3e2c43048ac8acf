// Runs the real program on projects of each kind that it reads and checks what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/GzipForTests.h"
#include "testing/TestSupport.h"
#include "testing/XdgTestFolder.h"

namespace mediasweep {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

using ReadersCli = test::CliFixture;

// A marker byte, bytes 00 02 00, one length byte, then the path: LiveRecord('\x11', "Disk:a") is
// 11 00 02 00 06 "Disk:a".
std::string LiveRecord(char marker, const std::string& path) {
  return std::string(1, marker) + std::string("\x00\x02\x00", 3) + static_cast<char>(path.size()) +
         path;
}

// Both marker bytes 11 and FC start records. The repeated b.aif is listed once, the names come out
// sorted, and the trailing FC 00 02 is too short to count.
TEST_F(ReadersCli, ListsALiveSetSortedWithoutRepeats) {
  const std::string set = dir.Write(
      "work/song.als", "hdr" + LiveRecord('\x11', "Disk:b.aif") + LiveRecord('\xFC', "Disk:a.aif") +
                           LiveRecord('\xFC', "Disk:b.aif") + "\xFC\x00\x02");
  ProgramRun run = Run({set});
  EXPECT_EQ(Listing(run), "/Volumes/Disk/a.aif\n/Volumes/Disk/b.aif\n");
  EXPECT_EQ(run.status, 0);

  // A marker at the very end still counts, as a path of length 0.
  dir.Write("work/end.als", LiveRecord('\x11', "Disk:a") + std::string("\x11\x00\x02\x00", 4));
  // The bare last marker gives "/Volumes/", which sorts before "/Volumes/Disk/a".
  run = Run({"end.als"});
  EXPECT_EQ(Listing(run), "/Volumes/\n/Volumes/Disk/a\n");
  EXPECT_EQ(run.status, 0);

  // A set with no record at all is an error with status 1.
  dir.Write("work/none.als", "no records here");
  run = Run({"none.als"});
  EXPECT_EQ(Listing(run), "Error processing \"none.als\".\n");
  EXPECT_EQ(run.status, 1);
}

// Every asset's src and each media-rep src are listed in document order. Repeats are kept, escapes
// are decoded and localhost is dropped.
TEST_F(ReadersCli, ListsTheSourcesOfAnXmlExport) {
  dir.Write(
      "work/cut.fcpxml",
      "<?xml version=\"1.0\"?>\n<fcpxml>\n<resources>\n"
      "  <asset id=\"r2\" name=\"a b\" src=\"file:///Volumes/X/a%20b.mov\" start=\"0s\"/>\n"
      "  <asset id=\"r3\" name=\"c\" src=\"file://localhost/Volumes/X/c.mov\" start=\"0s\"/>\n"
      "  <asset id=\"r4\" name=\"a b\" src=\"file:///Volumes/X/a%20b.mov\" start=\"0s\"/>\n"
      "  <asset id=\"r5\" name=\"d\" start=\"0s\">\n"
      "    <media-rep kind=\"original-media\" src=\"file:///Volumes/X/d.mov\"/>\n  </asset>\n"
      "  <asset id=\"r6\" name=\"e\"><media-rep src=\"file:///Volumes/X/e.mov\"/></asset>\n"
      "</resources>\n</fcpxml>\n");
  ProgramRun run = Run({"cut.fcpxml"});
  EXPECT_EQ(Listing(run),
            "/Volumes/X/a b.mov\n/Volumes/X/c.mov\n/Volumes/X/a b.mov\n/Volumes/X/d.mov\n"
            "/Volumes/X/e.mov\n");
  EXPECT_EQ(run.status, 0);

  // An export without assets is an error with status 1.
  dir.Write("work/empty.fcpxml", "<fcpxml><resources/></fcpxml>");
  run = Run({"empty.fcpxml"});
  EXPECT_EQ(Listing(run), "Error processing \"empty.fcpxml\".\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(ReadersCli, ListsThePathUrlsOfAnXmlInterchangeFile) {
  dir.Write("work/seq.xml",
            "<xmeml><file><pathurl>file://localhost/Volumes/X/a%20b.mov</pathurl></file>"
            "<file><pathurl>not a url</pathurl></file>"
            "<file><pathurl>file:///Volumes/X/c.mov</pathurl></file>"
            "<file><pathurl>file:///Volumes/X/cut-off.mov</file></xmeml>");
  // "not a url" holds spaces, which FileSystemPathOfURL refuses.
  ProgramRun run = Run({"seq.xml"});
  // The value that is no URL gives an empty line; the element without its end adds nothing.
  EXPECT_EQ(Listing(run), "/Volumes/X/a b.mov\n\n/Volumes/X/c.mov\n");
  EXPECT_EQ(run.status, 0);

  // Stored in UTF-16 the markers take other bytes: nothing is found.
  std::string utf16 = "\xFF\xFE";
  // After the FF FE mark, each ASCII byte is followed by a zero byte, so "<pathurl>" never occurs
  // as plain bytes.
  for (char c : std::string("<pathurl>file:///Volumes/X/a.mov</pathurl>")) utf16 += {c, '\0'};
  dir.Write("work/wide.xml", utf16);
  run = Run({"wide.xml"});
  EXPECT_EQ(Listing(run), "Error processing \"wide.xml\".\n");
  EXPECT_EQ(run.status, 1);
}

// The project text is echoed first. Each Media element prints one line, and each
// ActualMediaFilePath child prints one more, so the second Media gives two.
// "..\..\Volumes\X\b.mov" is listed as "././Volumes/X/b.mov", and the empty child gives an empty
// line.
TEST_F(ReadersCli, ReadsAPremiereProProjectWithItsBetaStageLines) {
  const std::string project =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PremiereData Version=\"3\">\n"
      "<Media><ActualMediaFilePath>/Volumes/X/a.mov</ActualMediaFilePath></Media>\n"
      "<Media><ActualMediaFilePath>..\\..\\Volumes\\X\\b.mov</ActualMediaFilePath>"
      "<ActualMediaFilePath></ActualMediaFilePath></Media>\n"
      "</PremiereData>\n";
  dir.Write("work/edit.prproj", project);
  ProgramRun run = Run({"edit.prproj"});
  EXPECT_EQ(Listing(run), project + "\n" +
                              "matched Media entry\nmatched child entry\n"
                              "matched Media entry\nmatched child entry\nmatched child entry\n"
                              "/Volumes/X/a.mov\n././Volumes/X/b.mov\n\n");
  EXPECT_EQ(run.status, 0);

  // A project without Media still ends with status 0.
  const std::string empty = "<PremiereData><Other/></PremiereData>";
  dir.Write("work/empty.prproj", empty);
  run = Run({"empty.prproj"});
  EXPECT_EQ(Listing(run), empty + "\nNo media assets found\n");
  EXPECT_EQ(run.status, 0);
}

// The gzip member expands to the same output as plain text would; "C:\Media\b.mov" has its
// backslashes turned into '/'.
TEST_F(ReadersCli, ExpandsACompressedPremiereProProject) {
  const std::string project =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PremiereData Version=\"3\">\n"
      "<Media><ActualMediaFilePath>/Volumes/X/a.mov</ActualMediaFilePath></Media>\n"
      "<Media><ActualMediaFilePath>C:\\Media\\b.mov</ActualMediaFilePath></Media>\n"
      "</PremiereData>\n";
  const std::string packed = test::GzipMember(project);
  dir.Write("work/packed.prproj", packed);
  ProgramRun run = Run({"packed.prproj"});
  EXPECT_EQ(Listing(run), project + "\n" +
                              "matched Media entry\nmatched child entry\n"
                              "matched Media entry\nmatched child entry\n"
                              "/Volumes/X/a.mov\nC:/Media/b.mov\n");
  EXPECT_EQ(run.status, 0);

  // A gzip member ends with an 8-byte trailer, so cutting 10 bytes also cuts into the compressed
  // data. Only the start of the output is checked, with rfind at 0.
  dir.Write("work/damaged.prproj", packed.substr(0, packed.size() - 10));
  run = Run({"damaged.prproj"});
  EXPECT_EQ(Listing(run).rfind("Something foul has occurred\ndamaged gzip data", 0), 0u) << run.out;
  EXPECT_EQ(run.status, 1);
}

// The load error is printed, yet the part that was read is still walked and the status is 0.
TEST_F(ReadersCli, APremiereProjectThatFailsToLoadIsWalkedAsFarAsItWasRead) {
  dir.Write("work/cut.prproj",
            "<P><Media><ActualMediaFilePath>/V/a</ActualMediaFilePath></Media><Med");
  ProgramRun run = Run({"cut.prproj"});
  EXPECT_EQ(Listing(run),
            "Loading XML content failed - 11\nmatched Media entry\nmatched child entry\n/V/a\n");
  EXPECT_EQ(run.status, 0);
}

class LibraryCli : public ReadersCli {
 protected:
  // A library with one "Original Media" folder holding two links and a plain file.
  std::string MakeLibrary(const std::string& name) {
    // Links 1 and 3 both point to the absolute path of `a`. Link 2 is relative and leads nowhere,
    // and 4.mov is a plain file.
    const std::string library = dir.MakeFolder("work/" + name);
    const std::string media = library + "/Event/Original Media";
    fs::create_directories(media);
    fs::create_symlink(a, media + "/1.mov");
    fs::create_symlink("../../../offline/gone.mov", media + "/2.mov");
    fs::create_symlink(a, media + "/3.mov");
    dir.Write("work/" + name + "/Event/Original Media/4.mov", "x");
    return library;
  }
  // Built from `dir`, which the fixture base creates before this member.
  std::string a = dir.Write("media/a.mov", "x");
};

// Without -a only the library itself is listed.
TEST_F(LibraryCli, ListsLinkedMediaOnlyWithTheOption) {
  const std::string library = MakeLibrary("Show.fcpbundle");
  ProgramRun run = Run({"Show.fcpbundle"});
  EXPECT_EQ(Listing(run), library + "\n");
  EXPECT_EQ(run.status, 0);

  // With -a, `a` appears once for its two links, the plain file is left out, and the dangling link
  // is listed as its folder plus its target text.
  run = Run({"-a", "Show.fcpbundle"});
  EXPECT_EQ(Listing(run), a + "\n" + library + "/Event/Original Media/../../../offline/gone.mov\n");
  EXPECT_EQ(run.status, 0);

  // A library without an Original Media folder lists itself even with -a, and -a may follow the
  // name.
  const std::string bare = dir.MakeFolder("work/Bare.fcpbundle");
  run = Run({"Bare.fcpbundle", "-a"});
  EXPECT_EQ(Listing(run), bare + "\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(LibraryCli, ALibraryReachedThroughALinkListsItsLinks) {
  MakeLibrary("Show.fcpbundle");
  // Link is absolute, while Chain is relative and goes through Link. The dangling link is listed
  // under the name given, not under the library's real folder.
  fs::create_symlink(work + "/Show.fcpbundle", work + "/Link.fcpbundle");
  fs::create_symlink("Link.fcpbundle", work + "/Chain.fcpbundle");
  for (const std::string name : {"Link.fcpbundle", "Chain.fcpbundle"}) {
    ProgramRun run = Run({"-a", name});
    EXPECT_EQ(Listing(run),
              a + "\n" + work + "/" + name + "/Event/Original Media/../../../offline/gone.mov\n");
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(LibraryCli, ALibraryNameIsNeverShellSyntax) {
  // Quotes, $, backquotes, $() and a backslash in the name must all reach the shell as plain text.
  // The check for "pwned" shows the backquoted command never ran.
  const std::string name = "it's \"$HOME\" `touch pwned` ; $(id) \\x.fcpbundle";
  const std::string library = MakeLibrary(name);
  ProgramRun run = Run({"-a", name});
  EXPECT_EQ(Listing(run), a + "\n" + library + "/Event/Original Media/../../../offline/gone.mov\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fs::exists(work + "/pwned"));
}

TEST_F(LibraryCli, AFolderNameThatIsNotUtf8KeepsItsLinksInAUtf8Locale) {
  const std::string library = dir.MakeFolder("work/Show.fcpbundle");
  const std::string media = library + "/Caf\xE9 2019/Original Media";  // Latin-1 e acute
  fs::create_directories(media);
  fs::create_symlink(a, media + "/1.mov");
  dir.Write("media/b\xE9.mov", "x");
  fs::create_symlink(dir.Path() + "/media/b\xE9.mov", media + "/2.mov");
  // The run asks for a UTF-8 locale. Both links are still listed, b\xE9.mov included, because the
  // spawned shell's LC_ALL is set to C.
  environment.push_back("LC_ALL=C.UTF-8");
  ProgramRun run = Run({"-a", "Show.fcpbundle"});
  EXPECT_EQ(Listing(run), a + "\n" + dir.Path() + "/media/b\xE9.mov\n");
  EXPECT_EQ(run.status, 0);
}

// Soundtrack Pro documents are known by kind and application only, so the desktop must name both.
class SoundTrackProCli : public ReadersCli {
 protected:
  // Declares a MIME type that matches *.stmp and an application of the given name that opens it.
  // Restoring the environment afterwards keeps these variables out of later runs.
  ProgramRun RunWith(const std::string& applicationName, const std::string& document) {
    test::XdgTestFolder xdg(
        {{"application/x-multitrack-document", "Multitrack Document", {"*.stmp"}, ""}},
        {{"soundtrackpro", applicationName, {"application/x-multitrack-document"}}});
    std::vector<std::string> saved = environment;
    for (const auto& [name, value] : xdg.Environment()) environment.push_back(name + "=" + value);
    ProgramRun run = Run({document});
    environment = saved;
    return run;
  }
};

// One length byte, then the URL.
std::string Url(const std::string& url) { return static_cast<char>(url.size()) + url; }

TEST_F(SoundTrackProCli, ListsTheFilesOfAMultitrackDocument) {
  dir.Write("work/mix.stmp", "file://" + Url("file:///Volumes/X/a%20b.aif") + "\x02\x11" +
                                 Url("file://localhost/Volumes/X/c.aif") +
                                 Url("file:///Volumes/X/a%20b.aif") + Url("file:///Volumes/a"));
  ProgramRun run = RunWith("Soundtrack Pro", "mix.stmp");
  EXPECT_EQ(run.out,
            "Soundtrack Pro\nMultitrack Document\n"
            "/Volumes/X/a b.aif\n/Volumes/X/c.aif\n/Volumes/X/a b.aif\n");
  EXPECT_EQ(run.status, 0);

  // Both kind and application must match: no extension selects this reader.
  run = RunWith("Soundtrack Pro 2", "mix.stmp");
  // The application name alone differs, and the file is refused as of unknown type, with status 1.
  EXPECT_EQ(run.out,
            "Soundtrack Pro 2\nMultitrack Document\n"
            "mediasweep: unknown session filetype - mix.stmp\n"
            "Error processing \"mix.stmp\".\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(SoundTrackProCli, AUrlThatDoesNotResolveEndsTheList) {
  // The spaces make FileSystemPathOfURL refuse this URL.
  const std::string bad = Url("file:///Volumes/X/no space allowed.aif");
  dir.Write("work/later.stmp",
            Url("file:///Volumes/X/a.aif") + bad + Url("file:///Volumes/X/b.aif"));
  ProgramRun run = RunWith("Soundtrack Pro", "later.stmp");
  // The list stops at the refused URL: "Err" replaces it, b.aif is never reached, and since a path
  // was already listed the status is 0.
  EXPECT_EQ(run.out, "Soundtrack Pro\nMultitrack Document\n/Volumes/X/a.aif\nErr\n");
  EXPECT_EQ(run.status, 0);

  // With the refused URL first nothing is listed, and the file counts as an error with status 1.
  dir.Write("work/first.stmp", bad + Url("file:///Volumes/X/b.aif"));
  run = RunWith("Soundtrack Pro", "first.stmp");
  EXPECT_EQ(run.out, "Soundtrack Pro\nMultitrack Document\nError processing \"first.stmp\".\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace mediasweep
