#include "Main.h"

#include <cstdio>

#include "CommandLine.h"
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

  if (argc > 1) ReadArguments(run, argc, argv);
  run.command = 12;

  // Refused before any drive is touched: WRITE(6) carries at most 24 bits of length.
  if (!CheckBlockSize(run, run.blockSize)) return 2;

  DriveSession session = OpenDriveSession(run, drives);
  if (session.ended) return session.endStatus;

  if (session.task) {
    IO_Write(run, *session.task);
    WriteFilemark(run, *session.task, 1);
  }

  session.task.reset();
  drives.ReleaseMasterPort();
  if (run.verbose) std::fputs("\n", run.out);
  return run.exitCode;
}

}  // namespace

int Main(int argc, char** argv, DriveLayer& drives, FILE* out, FILE* err) {
  RunState run;
  run.out = out;
  run.err = err;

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
