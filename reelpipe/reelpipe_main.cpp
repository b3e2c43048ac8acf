/*
 * Builds the platform's drive layer and standard streams and runs the program's Main over them,
 * writing to the process's stdout and stderr; Main's result becomes the exit status.
 */
#include <cstdio>

#include "Main.h"
#include "platform/SystemDriveLayer.h"
#include "platform/SystemStandardStreams.h"

// Both objects are locals, so they outlive the Main call that borrows them by reference.
int main(int argc, char** argv) {
  std::unique_ptr<reelpipe::DriveLayer> drives = reelpipe::MakeSystemDriveLayer();
  std::unique_ptr<reelpipe::StandardStreams> streams = reelpipe::MakeSystemStandardStreams();
  return reelpipe::Main(argc, argv, *drives, *streams, stdout, stderr);
}
