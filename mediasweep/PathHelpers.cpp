#include "App.h"
#include "platform/Url.h"

namespace mediasweep {

// The search covers folder names too: "/Vol.1/proj" has the extension "1/proj".
std::string App::Extension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  return path.substr(dot + 1);
}

std::string App::dirname(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash);
}

std::string App::URLToPath(const std::string& url) { return FileSystemPathOfURL(url).value_or(""); }

}  // namespace mediasweep
