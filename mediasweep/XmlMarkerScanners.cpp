#include <string>
#include <string_view>

#include "App.h"
#include "MarkerScans.h"
#include "PackedEntries.h"

namespace mediasweep {

namespace {
constexpr std::string_view kAssetMarker = "<asset id=";
constexpr std::string_view kSourceMarker = "src=\"file:";
constexpr std::string_view kClosingQuote = "\"";
constexpr std::string_view kPathUrlStart = "<pathurl>";
constexpr std::string_view kPathUrlEnd = "</pathurl>";
constexpr size_t kFileOffsetInSource = 5;  // where "file:" begins inside the source marker
}  // namespace

ResultList App::FCP_XMLExport(TextStream& stream) {
  PackedEntries result;
  {
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    const std::string_view t = file->View();
    ScanMarker(t, kAssetMarker, [&](size_t p) {
      // The source marker may stand anywhere after the asset marker, even in a later element.
      const size_t q = FindBytes(t, kSourceMarker, p + 1);
      if (q == std::string_view::npos) return kEndScan;
      // A value in double quotes cannot hold one, so the first quote closes it, whatever
      // follows (a space, or the "/>" of a <media-rep/>).
      const std::optional<Delimited> url = ValueUpTo(t, q + kFileOffsetInSource, kClosingQuote);
      if (!url) return kEndScan;
      result.Add(URLToPath(std::string(url->value)));
      DoEvents(10);
      return url->endAt + kClosingQuote.size();
    });
  }  // the file is let go before the list is built
  return result.TakeInOrder();
}

ResultList App::FCP_XMLSession(TextStream& stream) {
  PackedEntries result;
  {
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    ScanBetween(file->View(), kPathUrlStart, kPathUrlEnd, [&](const Delimited& url) {
      result.Add(URLToPath(std::string(url.value)));
      DoEvents(10);
      return url.endAt + kPathUrlEnd.size();
    });
  }  // the file is let go before the list is built
  return result.TakeInOrder();
}

}  // namespace mediasweep
