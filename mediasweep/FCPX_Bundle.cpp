#include "App.h"
#include "platform/Failure.h"

namespace mediasweep {

ResultList App::FCPX_Bundle(const std::string&) {
  throw Failure("this kind of project cannot be read yet");
}

}  // namespace mediasweep
