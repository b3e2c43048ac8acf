/*
 * Finds a file's kind description and its default application name through GIO. Both first ask GIO
 * for the file's content type, then map that type to a description or to the default application.
 * When the file cannot be queried or any step yields nothing, Kind returns an empty string and
 * ApplicationName returns none. The owning pointer aliases free GIO strings with g_free and
 * release GIO objects with g_object_unref on every return path.
 */
#include "platform/linux/GioFileTypes.h"

#include <gio/gio.h>

#include <memory>

namespace mediasweep {

namespace {

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
struct GUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using OwnedText = std::unique_ptr<gchar, GFree>;
template <typename T>
using GObjectPtr = std::unique_ptr<T, GUnref>;

// The content type of the file; none when GIO cannot tell it (the file has gone, say).
std::optional<std::string> ContentType(const FileItem& item) {
  GObjectPtr<GFile> file(g_file_new_for_path(item.PosixPath().c_str()));
  GError* error = nullptr;
  // Only the content-type attribute is requested; on failure GIO allocates the error, which must
  // be cleared.
  GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, &error));
  if (!info) {
    g_clear_error(&error);
    return std::nullopt;
  }
  const char* type = g_file_info_get_content_type(info.get());
  if (type == nullptr) return std::nullopt;
  return std::string(type);
}

}  // namespace

std::string GioFileTypes::Kind(const FileItem& file) {
  std::optional<std::string> type = ContentType(file);
  if (!type) return "";
  // The description is allocated for the caller, hence the g_free owner.
  OwnedText description(g_content_type_get_description(type->c_str()));
  return description ? std::string(description.get()) : "";
}

std::optional<std::string> GioFileTypes::ApplicationName(const FileItem& file) {
  std::optional<std::string> type = ContentType(file);
  if (!type) return std::nullopt;
  // FALSE does not require the application to accept URIs.
  GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type->c_str(), FALSE));
  if (!app) return std::nullopt;
  const char* name = g_app_info_get_display_name(app.get());
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

}  // namespace mediasweep
