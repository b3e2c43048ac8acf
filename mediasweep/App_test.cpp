/*
 * Tests App's own behaviour: the default stage and the one version data sets, option parsing in
 * Event_Run, the unhandled-failure handler's output and status, and how RunAndWait and
 * Shell::CanFind treat commands that cannot be found. Runs go through test::RunApp, and the
 * fixture's app uses stage 3, which MediaSweep treats as final and so prints no diagnostic lines.
 */
#include "App.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "platform/Failure.h"
#include "testing/TestSupport.h"

namespace mediasweep {
namespace {

// The record holds zero bytes, so it is built with an explicit length of 6; a plain string literal
// would end at the first zero byte.
const std::string kRecordA("\0\x12\0\x02/a", 6);

class AppTest : public ::testing::Test {
 protected:
  test::AppRun Run(const std::vector<std::string>& arguments) {
    return test::RunApp(app, out, arguments);
  }
  test::TempDir dir;
  std::ostringstream out;
  test::FakeFileTypes types;
  App app{out, types, 3};
};

TEST_F(AppTest, StartsWithStageTwoAndOptionsOff) {
  std::ostringstream other;
  App fresh(other, types);
  EXPECT_EQ(fresh.StageCode, 2);
  EXPECT_FALSE(fresh.ExcludeCaches || fresh.ExcludeRenders || fresh.IncludeReferencedFiles);
}

// The stage the run reads is the one the version data record, 4.1.0 beta, build 73.
TEST_F(AppTest, RecordingTheVersionDataSetsTheStage) {
  app.RecordVersionData(kVersionData);
  EXPECT_EQ(app.StageCode, 2);
  const VersionData& v = app.Version;
  EXPECT_EQ(std::make_tuple(v.MajorVersion, v.MinorVersion, v.BugVersion, v.NonReleaseVersion),
            std::make_tuple(4, 1, 0, 73));
  EXPECT_STREQ(v.ShortVersion, "4.1.0");
  EXPECT_EQ(std::string(v.PackageInfo).rfind("Parse the content of Ruruzeru Viz session files.", 0),
            0u);
}

TEST_F(AppTest, OptionsSetTheirFlagsAnywhereAndTheLastOtherWordIsThePath) {
  const std::string file = dir.Write("p.fcp", kRecordA);
  // arguments[0] is skipped as the program name, a repeated -c only sets its flag again, and the
  // file, the one word that is not an option, becomes the path.
  test::AppRun run = Run({"mediasweep", "-a", file, "-c", "-c"});
  EXPECT_EQ(run.out, "/Volumes/a\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(app.ExcludeCaches);
  EXPECT_TRUE(app.IncludeReferencedFiles);
  EXPECT_FALSE(app.ExcludeRenders);
}

TEST_F(AppTest, FinalStageShowsNoDiagnosticLines) {
  const std::string file = dir.Write("p.fcp", kRecordA);
  // Stage 3 in the fixture makes MediaSweep skip the application and kind lines, so even with an
  // application named only the entry is written.
  types.defaultApplication = "Final Cut Pro";
  EXPECT_EQ(Run({"mediasweep", file}).out, "/Volumes/a\n");
}

TEST_F(AppTest, AFailureEndsInTheUnhandledExceptionHandler) {
  test::AppRun run;
  try {
    throw Failure("disk on fire");
  } catch (const std::exception& failure) {
    try {
      // The handler ends with Quit(1), which throws RunEnded, so the status comes from the caught
      // exception rather than from a return value.
      app.Event_UnhandledException(failure);
    } catch (const RunEnded& ended) {
      run.status = ended.status;
    }
  }
  EXPECT_EQ(out.str(), "Something foul has occurred\ndisk on fire\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(AppTest, ACommandTheShellCannotFindIsAFailure) {
  EXPECT_EQ(app.RunAndWait("echo found", 0, 10, {"echo"}).output, "found\n");
  for (int mode : {0, 1}) {
    try {
      // The pipe's status is that of its last command, the missing one, so the shell reports 127
      // and RunAndWait throws in both runner modes.
      app.RunAndWait("echo x | no-such-program-here", mode, 10);
      ADD_FAILURE() << "no failure in mode " << mode;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "command not found in: echo x | no-such-program-here");
    }
  }
  EXPECT_THROW(app.RunAndWait("true", 0, 10, {"true", "no-such-program-here"}), Failure);
}

TEST(ShellCanFind, LooksAlongTheSearchPathLikeTheShell) {
  test::TempDir dir;
  const std::string plain = dir.Write("plain", "x");
  const struct {
    std::string program;
    bool found;
  } cases[] = {{"sh", true},   {"/bin/sh", true},   {"no-such-program-here", false},
               {plain, false}, {dir.Path(), false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(Shell::CanFind(c.program), c.found) << c.program;
}

}  // namespace
}  // namespace mediasweep
