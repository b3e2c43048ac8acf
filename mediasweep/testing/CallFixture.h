#pragma once
// Runs mediasweep-call, the program that calls one reader of the application object on a file,
// in the working folder of a CliFixture.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace mediasweep::test {

// Bytes in which `strings` finds exactly these texts, one line each.
inline std::string StringsOf(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += text + '\0';
  return bytes;
}

// Names that break a command line that does not quote them, or quotes them badly.
inline const std::vector<std::string> kAwkwardNames = {
    "my file", "it's \"quoted\"", "$HOME $(touch pwned)", "`touch pwned`", "line\nfeed",
    "-n 1",    "back\\slash",     "\xFF\xFE not utf-8",
};

class CallFixture : public CliFixture {
 protected:
  ProgramRun Call(std::vector<std::string> arguments, bool unprivileged = false) {
    arguments.insert(arguments.begin(), MEDIASWEEP_CALL_BIN);
    return RunProgram(arguments, environment, work, unprivileged);
  }

  // Writes the bytes to a file in the working folder and runs the reader on it; a run that is not
  // a plain listing fails the test.
  std::string List(const std::string& reader, const std::string& bytes,
                   std::vector<std::string> options = {}) {
    const std::string file = dir.Write("work/in.bin", bytes);
    options.push_back(reader);
    options.push_back(file);
    const ProgramRun run = Call(options);
    EXPECT_EQ(run.status, 0) << reader << ": " << run.out;
    EXPECT_EQ(run.err, "") << reader;
    return run.out;
  }

  // A strings-pipeline reader lists nothing for what strings cannot read, and never waits on a
  // FIFO without a writer or a device without end; the time limit turns a hang into a failure.
  void ExpectPipelineReaderListsNothingForFilesItCannotRead(const std::string& reader) {
    dir.MakeFolder("work/folder");
    ASSERT_EQ(mkfifo((work + "/fifo").c_str(), 0600), 0);
    for (const std::string path : {"folder", "fifo", "/dev/zero"}) {
      const ProgramRun run = RunProgram(
          {"/usr/bin/timeout", "20", MEDIASWEEP_CALL_BIN, reader, path}, environment, work);
      EXPECT_EQ(run.out, "") << reader << ": " << path;
      EXPECT_EQ(run.err, "") << reader << ": " << path;
      EXPECT_EQ(run.status, 0) << reader << ": " << path;
    }
  }

  // A strings-pipeline reader must read exactly the file it is given, whatever its name, and the
  // shell must run nothing else; "my" and "file" are what a name split at its space would read.
  void ExpectPipelineReaderTakesAnyNameLiterally(const std::string& reader) {
    dir.Write("work/my", StringsOf({"Decoy:my"}));
    dir.Write("work/file", StringsOf({"Decoy:file"}));
    for (size_t i = 0; i < kAwkwardNames.size(); ++i) {
      const std::string& name = kAwkwardNames[i];
      dir.Write("work/" + name, StringsOf({"Disk:clip" + std::to_string(i)}));
      const ProgramRun run = Call({reader, "--", name});
      EXPECT_EQ(run.out, "/Volumes/Disk/clip" + std::to_string(i) + "\n") << reader << ": " << name;
      EXPECT_EQ(run.status, 0) << reader << ": " << name;
    }
    EXPECT_FALSE(std::filesystem::exists(work + "/pwned")) << reader;
  }
};

}  // namespace mediasweep::test
