/*
 * Makes GioFileTypes the FileTypes implementation handed out here.
 */
#include "platform/SystemFileTypes.h"

#include "platform/linux/GioFileTypes.h"

namespace mediasweep {

std::unique_ptr<FileTypes> MakeSystemFileTypes() { return std::make_unique<GioFileTypes>(); }

}  // namespace mediasweep
