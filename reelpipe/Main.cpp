#include "Main.h"

#include <cstdio>

#include "CommandLine.h"
#include "DriveSession.h"
#include "FatalExit.h"
#include "RunState.h"
#include "Writer.h"

namespace reelpipe {
namespace {

int Run(int argc, char** argv, DriveLayer& drives) {
  mttype = 1;
  device = "ntape0";

  if (int rc = drives.ObtainMasterPort(); rc != 0) {
    std::fprintf(gErr, "%s: Couldn't create a master IOKit Port(%08x)\n", argv[0],
                 static_cast<unsigned>(rc));
    return -1;
  }

  int32_t blockSize = kDefaultBlockSize;
  if (argc > 1) blockSize = ReadArguments(argc, argv);
  command = 12;

  // Refused before any drive is touched: WRITE(6) carries at most 24 bits of length.
  if (!CheckBlockSize(blockSize)) return 2;

  DriveSession session = OpenDriveSession(drives);
  if (session.ended) return session.endStatus;

  if (session.task) {
    IO_Write(*session.task, blockSize);
    WriteFilemark(*session.task, 1);
  }

  session.task.reset();
  drives.ReleaseMasterPort();
  if (verbose) std::fputs("\n", gOut);
  return exitCode;
}

}  // namespace

int Main(int argc, char** argv, DriveLayer& drives) {
  FILE* out = gOut;
  FILE* err = gErr;
  ResetRunState();
  gOut = out;
  gErr = err;
  gDeviceObj = -1;

  int status;
  try {
    status = Run(argc, argv, drives);
  } catch (const FatalExit& fatal) {
    status = fatal.status;
  }
  std::fflush(gOut);
  std::fflush(gErr);
  return status & 0xff;
}

}  // namespace reelpipe
