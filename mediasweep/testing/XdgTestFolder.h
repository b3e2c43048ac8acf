#pragma once
// Test use only. A private XDG data and configuration folder that holds the file types and the
// desktop applications a test chooses, so that GIO's answers (kind, default application) do not
// depend on the machine. GIO reads these folders once per process, so they are given to a new
// process through its environment (CommandPrefix).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/TempDir.h"

namespace mediasweep::test {

struct XdgFileType {
  std::string mimeType;            // e.g. "application/x-multitrack-document"
  std::string comment;             // the kind, e.g. "Multitrack Document"
  std::vector<std::string> globs;  // e.g. {"*.stmp"}
  std::string magic;               // text at the first byte that selects the type; "" for none
};

struct XdgApplication {
  std::string id;                      // the desktop file's name without ".desktop"
  std::string name;                    // the display name
  std::vector<std::string> mimeTypes;  // types it opens
  bool isDefault = true;               // made the default application of those types
};

class XdgTestFolder {
 public:
  XdgTestFolder(const std::vector<XdgFileType>& types,
                const std::vector<XdgApplication>& applications)
      : root_(folder_.Path()) {
    for (const char* dir :
         {"data/mime/packages", "data/applications", "config", "system-data", "system-config"})
      std::filesystem::create_directories(root_ + "/" + dir);
    WriteTypes(types);
    WriteApplications(applications);
  }
  XdgTestFolder(const XdgTestFolder&) = delete;
  XdgTestFolder& operator=(const XdgTestFolder&) = delete;

  const std::string& Root() const { return root_; }

  // Nothing from the machine's own folders is seen: no other types and no other applications.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {
        {"XDG_DATA_HOME", root_ + "/data"},
        {"XDG_DATA_DIRS", root_ + "/system-data"},
        {"XDG_CONFIG_HOME", root_ + "/config"},
        {"XDG_CONFIG_DIRS", root_ + "/system-config"},
        {"GIO_USE_VFS", "local"},
    };
  }

  // "NAME='value' ..." followed by a space, to put before a shell command line.
  std::string CommandPrefix() const {
    std::string prefix;
    for (const auto& [name, value] : Environment()) prefix += name + "=" + Quoted(value) + " ";
    return prefix;
  }

 private:
  static std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  static std::string Xml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
      switch (c) {
        case '&':
          escaped += "&amp;";
          break;
        case '<':
          escaped += "&lt;";
          break;
        case '>':
          escaped += "&gt;";
          break;
        case '"':
          escaped += "&quot;";
          break;
        default:
          escaped += c;
      }
    }
    return escaped;
  }

  void WriteTypes(const std::vector<XdgFileType>& types) const {
    std::ofstream xml(root_ + "/data/mime/packages/test-types.xml");
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const XdgFileType& type : types) {
      xml << "  <mime-type type=\"" << Xml(type.mimeType) << "\">\n"
          << "    <comment>" << Xml(type.comment) << "</comment>\n";
      for (const std::string& glob : type.globs)
        xml << "    <glob pattern=\"" << Xml(glob) << "\"/>\n";
      if (!type.magic.empty())
        xml << "    <magic priority=\"80\"><match type=\"string\" offset=\"0\" value=\""
            << Xml(type.magic) << "\"/></magic>\n";
      xml << "  </mime-type>\n";
    }
    xml << "</mime-info>\n";
    xml.close();
    std::string command = CommandPrefix() + "update-mime-database " + Quoted(root_ + "/data/mime") +
                          " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("update-mime-database failed");
  }

  void WriteApplications(const std::vector<XdgApplication>& applications) const {
    std::ofstream defaults(root_ + "/config/mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const XdgApplication& app : applications) {
      std::ofstream desktop(root_ + "/data/applications/" + app.id + ".desktop");
      desktop << "[Desktop Entry]\nType=Application\nName=" << app.name
              << "\nExec=/bin/true %f\nMimeType=";
      for (const std::string& type : app.mimeTypes) {
        desktop << type << ";";
        if (app.isDefault) defaults << type << "=" << app.id << ".desktop\n";
      }
      desktop << "\n";
    }
  }

  TempDir folder_;
  std::string root_;
};

}  // namespace mediasweep::test
