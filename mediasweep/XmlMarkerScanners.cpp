#include "App.h"
#include "platform/Failure.h"

namespace mediasweep {

ResultList App::FCP_XMLExport(TextStream&) {
  throw Failure("this kind of project cannot be read yet");
}

ResultList App::FCP_XMLSession(TextStream&) {
  throw Failure("this kind of project cannot be read yet");
}

}  // namespace mediasweep
