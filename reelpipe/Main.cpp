#include "Main.h"

#include <cstdio>

#include "CommandLine.h"
#include "CommandSwitch.h"
#include "CommandWords.h"
#include "DriveSession.h"
#include "FatalExit.h"
#include "RunState.h"
#include "Writer.h"

namespace reelpipe {
namespace {

int Run(RunState& run, int argc, char** argv, DriveLayer& drives) {
  if (int rc = drives.ObtainMasterPort(); rc != 0) {
    std::fprintf(run.err, "%s: Couldn't create a master IOKit Port(%08x)\n", argv[0],
                 static_cast<unsigned>(rc));
    return -1;
  }

  const bool writer = run.mttype == 1;
  if (!writer && argc <= 1) {
    Usage(run);
    return 1;
  }
  if (argc > 1) ReadArguments(run, argc, argv);

  // Refused before any drive is touched: a value must fit the field it is sent in.
  if (writer) {
    run.command = 12;
    // A listing run copies nothing, so its block size is never used.
    if (!run.display && !CheckBlockSize(run, run.blockSize)) return 2;
  } else {
    if (run.command == 0 || run.command == 255) {
      Usage(run);
      return 1;
    }
    // A listing run sends no command, so its operand is never used.
    if (!run.display && !CheckCount(run)) return 2;
    // "header" puts a tape record on standard output; the run's notes (the drive's
    // availability, "At BOT", the -v lines) would corrupt it, so they go to standard error.
    if (!run.display && run.command == 28) {
      std::fflush(run.out);
      run.out = run.err;
    }
  }

  DriveSession session = OpenDriveSession(run, drives);
  if (session.ended) return session.endStatus;

  if (session.task) {
    if (writer) {
      IO_Write(run, *session.task);
      WriteFilemark(run, *session.task, 1);
    } else {
      RunCommandWord(run, *session.task);
    }
  }

  session.task.reset();
  drives.ReleaseMasterPort();
  if (run.verbose) std::fputs("\n", run.out);
  return run.exitCode;
}

}  // namespace

int Main(int argc, char** argv, DriveLayer& drives, StandardStreams& streams, FILE* out, FILE* err,
         Mode mode) {
  RunState run;
  run.mttype = static_cast<uint8_t>(mode);
  run.out = out;
  run.err = err;
  run.streams = &streams;
  run.clock = &drives.GetClock();

  int status;
  try {
    status = Run(run, argc, argv, drives);
  } catch (const FatalExit& fatal) {
    status = fatal.status;
  }
  std::fflush(run.out);
  std::fflush(run.err);
  return status & 0xff;
}

}  // namespace reelpipe
