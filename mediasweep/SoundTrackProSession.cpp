#include "App.h"
#include "platform/Failure.h"

namespace mediasweep {

ResultList App::SoundTrackProSession(TextStream&) {
  throw Failure("this kind of project cannot be read yet");
}

}  // namespace mediasweep
