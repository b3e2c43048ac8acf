#include "Main.h"
#include "platform/SystemDriveLayer.h"

int main(int argc, char** argv) {
  std::unique_ptr<reelpipe::DriveLayer> drives = reelpipe::MakeSystemDriveLayer();
  return reelpipe::Main(argc, argv, *drives);
}
