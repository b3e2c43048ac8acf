#include "App.h"
#include "platform/Failure.h"

namespace mediasweep {

ResultList App::PPCS6_XMLSession(const std::string&, TextStream&) {
  throw Failure("this kind of project cannot be read yet");
}

}  // namespace mediasweep
