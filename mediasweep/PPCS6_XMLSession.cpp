#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "App.h"
#include "Gunzip.h"
#include "platform/Failure.h"

namespace mediasweep {

namespace {

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Every occurrence, left to right, without searching the inserted text again.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t at = text.find(from, pos);
    if (at == std::string::npos) break;
    out.append(text, pos, at - pos);
    out.append(to);
    pos = at + from.size();
  }
  out.append(text, pos);
  return out;
}

// Windows separators become "/"; a path that climbs to "../Volumes/" loses its parent steps.
std::string RewriteMediaPath(std::string v) {
  v = ReplaceAll(v, ".\\", "\\");
  v = ReplaceAll(v, "\\", "/");
  if (v.find("../Volumes/") != std::string::npos) {
    v = ReplaceAll(v, "../", "");
    while (v.find("//") != std::string::npos) v = ReplaceAll(v, "//", "/");
  }
  return v;
}

}  // namespace

ResultList App::PPCS6_XMLSession(const std::string&, TextStream& stream) {
  ResultList result;
  bool mediaSeen = false;
  bool pathSeen = false;

  pugi::xml_document document;
  {
    const std::unique_ptr<FileBytes> file = stream.ReadWhole();
    std::string_view text = file->View();
    // Projects are stored gzip-compressed; the expanded text is the project's text.
    std::string expanded;
    if (StartsWithGzipMagic(text)) {
      expanded = Gunzip(text);
      text = expanded;
    }
    const pugi::xml_parse_result load = document.load_buffer(text.data(), text.size());
    if (load.status == pugi::status_ok) {
      if (StageCode != 3) Print(text);
    } else {
      Print("Loading XML content failed - " + std::to_string(static_cast<int>(load.status)));
    }
  }

  const pugi::xml_node root = document.first_child();
  if (!root) throw NilObjectFailure("the project has no root node");
  for (const pugi::xml_node& media : root.children()) {
    if (LocalName(media) != "Media") continue;
    mediaSeen = true;
    if (StageCode != 3) Print("matched Media entry");
    for (const pugi::xml_node& child : media.children()) {
      if (LocalName(child) != "ActualMediaFilePath") continue;
      pathSeen = true;
      if (StageCode != 3) Print("matched child entry");
      // An element without text is an empty entry rather than the end of the run.
      result.push_back(RewriteMediaPath(child.first_child().value()));
    }
  }

  if (StageCode != 3 && !(mediaSeen && pathSeen)) result.push_back("No media assets found");
  return result;
}

}  // namespace mediasweep
