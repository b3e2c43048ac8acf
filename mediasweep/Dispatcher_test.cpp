/*
 * Checks rule selection and MediaSweep's dispatch. SelectRule is driven with a stub application
 * lambda over a table of cases, and another test counts how often it asks for the application. The
 * rule table is checked for one rule per reader and for reachability by kind and by extension.
 * MediaSweep runs on real files in a temporary folder, with a fake file-type source that supplies
 * kinds and applications.
 */
#include "Dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "App.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

using R = SessionReader;

// One selection: the file's kind, the application the stub reports (none when nullopt), the path's
// extension, and the reader expected, nullopt when no rule should hold.
struct SelectCase {
  std::string kind;
  std::optional<std::string> application;
  std::string extension;
  std::optional<SessionReader> expected;
};

TEST(SelectRule, KindWithApplicationOrExtensionInTableOrder) {
  // Extensions are written without a dot, as in the rule table.
  const SelectCase cases[] = {
      // Soundtrack Pro: kind and exact application only; no extension selects it.
      {"Multitrack Document", "Soundtrack Pro", "", R::SoundTrackPro},
      {"Multitrack Document", "Soundtrack Pro 3", "", std::nullopt},
      {"Multitrack Document", std::nullopt, "", std::nullopt},
      {"Document", "Soundtrack Pro", "", std::nullopt},
      // Premiere Pro: the kind alone, or the extension.
      {"Adobe Premiere Pro Project", std::nullopt, "", R::PremierePro},
      {"Adobe Premiere Pro Project", std::nullopt, "fcp", R::PremierePro},
      {"Document", std::nullopt, "prproj", R::PremierePro},
      // Exact application names.
      {"Final Cut Pro Library", "Final Cut Pro", "", R::FCPXBundle},
      {"Final Cut Pro Library", "Final Cut Pro X", "", std::nullopt},
      {"Document", std::nullopt, "fcpbundle", R::FCPXBundle},
      {"Final Cut Pro Project File", "Final Cut Pro", "bin", R::FinalCutPro7},
      {"Final Cut Pro Project File", "Final Cut Pro 7", "", std::nullopt},
      {"Document", std::nullopt, "fcp", R::FinalCutPro7},
      {"Final Cut Pro XML", "Final Cut Pro X", "", R::FCPXMLExport},
      {"Final Cut Pro XML", "Final Cut Pro X", "xml", R::FCPXMLExport},
      {"Final Cut Pro XML", "Final Cut Pro", "xml", R::FCPXMLSession},
      {"Document", std::nullopt, "fcpxml", R::FCPXMLExport},
      {"Final Cut Pro XML File", "Final Cut Pro", "", R::FCPXMLSession},
      {"Document", std::nullopt, "xml", R::FCPXMLSession},
      {"Final Cut Pro Project", "Final Cut Pro X", "", R::FCPXProject},
      {"Document", std::nullopt, "fcpproject", R::FCPXProject},
      // The extension of .fcp wins over a later rule's kind.
      {"Final Cut Pro XML", "Final Cut Pro X", "fcp", R::FinalCutPro7},
      // Containment for the audio applications.
      {"Pro Tools Session", "Pro Tools 12.5", "", R::ProTools},
      {"Pro Tools Session", "Avid Pro Tools", "", R::ProTools},
      {"Pro Tools Session", "ProTools", "", std::nullopt},
      {"Document", std::nullopt, "ptf", R::ProTools},
      {"Logic Pro 8 Project", "Logic Pro X", "", R::LogicPro8},
      {"Document", std::nullopt, "logic", R::LogicPro8},
      {"Ableton Live Set", "Ableton Live 11 Suite", "", R::Live},
      {"Ableton Live Set", "Ableton", "", std::nullopt},
      {"Document", std::nullopt, "als", R::Live},
      // Byte-exact, case-sensitive comparison.
      {"Document", std::nullopt, "FCP", std::nullopt},
      {"final cut pro project file", "Final Cut Pro", "", std::nullopt},
      {"Final Cut Pro Project File", "final cut pro", "", std::nullopt},
      // No application registered: the extension decides.
      {"Final Cut Pro Project File", std::nullopt, "fcp", R::FinalCutPro7},
      {"Final Cut Pro Project File", std::nullopt, "", std::nullopt},
      {"Document", std::nullopt, "1/proj", std::nullopt},
      {"", std::nullopt, "", std::nullopt},
  };
  for (const SelectCase& c : cases) {
    const DispatchRule* rule = SelectRule(
        c.kind, [&] { return c.application; }, c.extension);
    // A null rule leaves got as nullopt, so a case expecting no rule compares equal only when
    // SelectRule returns nullptr.
    std::optional<SessionReader> got;
    if (rule != nullptr) got = rule->reader;
    EXPECT_EQ(got, c.expected) << "kind '" << c.kind << "' application '"
                               << c.application.value_or("(none)") << "' extension '" << c.extension
                               << "'";
  }
}

TEST(SelectRule, AsksForTheApplicationOnlyWhenARuleHasTheFilesKind) {
  int asked = 0;
  auto application = [&]() -> std::optional<std::string> {
    ++asked;
    return "Final Cut Pro";
  };
  // No rule's kind is "Document", so the application is never asked for and the fcp extension of
  // the fourth rule decides.
  EXPECT_EQ(SelectRule("Document", application, "fcp")->reader, R::FinalCutPro7);
  EXPECT_EQ(asked, 0);
  // The first three rules have other kinds, so only the fourth, whose kind matches, asks, and it
  // asks exactly once.
  EXPECT_EQ(SelectRule("Final Cut Pro Project File", application, "")->reader, R::FinalCutPro7);
  EXPECT_EQ(asked, 1);
}

TEST(DispatchRules, TenRulesOnePerReaderEachReachableByItsKindAndItsExtension) {
  ASSERT_EQ(DispatchRules.size(), 10u);
  std::set<SessionReader> readers;
  std::set<std::string_view> kinds, extensions;
  for (const DispatchRule& rule : DispatchRules) {
    SCOPED_TRACE(std::string(rule.kind));
    EXPECT_TRUE(readers.insert(rule.reader).second);
    EXPECT_TRUE(kinds.insert(rule.kind).second);
    // An empty application would make a Contains test hold for any name, so only rules with no
    // application test may leave it empty.
    EXPECT_EQ(rule.applicationTest == ApplicationTest::None, rule.application.empty());
    const std::optional<std::string> application =
        rule.applicationTest == ApplicationTest::None
            ? std::nullopt
            : std::optional<std::string>(rule.application);
    // With an empty extension only the kind and the rule's own application can select it, and the
    // pointer returned must be this rule, not an earlier one.
    EXPECT_EQ(SelectRule(
                  std::string(rule.kind), [&] { return application; }, ""),
              &rule);
    if (rule.extension) {
      EXPECT_TRUE(extensions.insert(*rule.extension).second);
      // "Document" is no rule's kind, so only the extension can select the rule.
      EXPECT_EQ(SelectRule(
                    "Document", [] { return std::nullopt; }, std::string(*rule.extension)),
                &rule);
    }
  }
  EXPECT_EQ(extensions.size(), 9u);  // every rule but Soundtrack Pro's
}

class MediaSweepTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  test::FakeFileTypes types;
  test::TempDir dir;
};

TEST_F(MediaSweepTest, AMissingFileIsReportedBeforeAnyDiagnosticLine) {
  // Stage 2 would print diagnostic lines, yet the readability check comes first, so only the
  // not-found line appears and the application is never asked for.
  App app(out, types, 2);
  const std::string path = dir.Path() + "/absent.fcp";
  EXPECT_EQ(app.MediaSweep(path), (ResultList{"Err"}));
  EXPECT_EQ(out.str(), "mediasweep: file not found - " + path + "\n");
  EXPECT_EQ(types.applicationQueries, 0);
}

TEST_F(MediaSweepTest, DiagnosticLinesShowApplicationThenKindWhileNotFinal) {
  const std::string file = dir.Write("a.fcp", std::string("\0\x12\0\x02/a", 6));
  types.kinds[file] = "Final Cut Pro Project File";
  types.applications[file] = "Final Cut Pro";
  App app(out, types, 2);
  EXPECT_EQ(app.MediaSweep(file), (ResultList{"/Volumes/a"}));
  EXPECT_EQ(out.str(), "Final Cut Pro\nFinal Cut Pro Project File\n");
}

TEST_F(MediaSweepTest, NoRegisteredApplicationGivesAnEmptyFirstLineAndTheExtensionDecides) {
  const std::string file = dir.Write("a.fcp", std::string("\0\x12\0\x02/a", 6));
  types.kinds[file] = "Final Cut Pro Project File";
  App app(out, types, 2);
  // With no application named, the first diagnostic line is empty and the kind's Equals test
  // fails; the .fcp extension then selects the Final Cut Pro 7 reader.
  EXPECT_EQ(app.MediaSweep(file), (ResultList{"/Volumes/a"}));
  EXPECT_EQ(out.str(), "\nFinal Cut Pro Project File\n");
}

TEST_F(MediaSweepTest, KindAndApplicationSelectWhateverTheName) {
  // The .data extension matches no rule, so only kind and application can select the reader.
  const std::string file = dir.Write("project.data", std::string("\0\x12\0\x02/a", 6));
  types.kinds[file] = "Final Cut Pro Project File";
  types.applications[file] = "Final Cut Pro";
  App app(out, types, 3);
  EXPECT_EQ(app.MediaSweep(file), (ResultList{"/Volumes/a"}));
  EXPECT_EQ(out.str(), "");

  const std::string song = dir.Write("Songs/song.data", "");
  types.kinds[song] = "Logic Pro 8 Project";
  // "Logic Pro 9" contains "Logic Pro", and the Logic reader gives the song's folder; the empty
  // file is never read.
  types.applications[song] = "Logic Pro 9";
  EXPECT_EQ(app.MediaSweep(song), (ResultList{dir.Path() + "/Songs"}));
}

TEST_F(MediaSweepTest, NoRuleHoldingPrintsUnknownFiletypeAndGivesAnEmptyList) {
  const std::string file = dir.Write("notes.txt", "text");
  types.kinds[file] = "Final Cut Pro Project File";  // the kind without its application
  App app(out, types, 3);
  // Without an application the kind's Equals test fails, and txt is no rule's extension, so
  // SelectRule returns null and the list is empty.
  EXPECT_TRUE(app.MediaSweep(file).empty());
  EXPECT_EQ(out.str(), "mediasweep: unknown session filetype - " + file + "\n");
}

TEST_F(MediaSweepTest, TheExtensionIsThatOfThePathTextNotOfTheResolvedFile) {
  // A link named .xyz to a project: the rules see .xyz.
  const std::string file = dir.Write("a.fcp", std::string("\0\x12\0\x02/a", 6));
  const std::string link = dir.Path() + "/link.xyz";
  std::filesystem::create_symlink(file, link);
  App app(out, types, 3);
  // The extension is taken from the path as given, so the link's .xyz matches no rule even though
  // the file it points to ends in .fcp.
  EXPECT_TRUE(app.MediaSweep(link).empty());
  EXPECT_EQ(out.str(), "mediasweep: unknown session filetype - " + link + "\n");
}

}  // namespace
}  // namespace mediasweep
