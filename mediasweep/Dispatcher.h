#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "App.h"
#include "platform/FileItem.h"

namespace mediasweep {

enum class SessionReader {
  SoundTrackPro,
  PremierePro,
  FCPXBundle,
  FinalCutPro7,
  FCPXMLExport,
  FCPXMLSession,
  FCPXProject,
  ProTools,
  LogicPro8,
  Live,
};

enum class ApplicationTest { None, Equals, Contains };

struct DispatchRule {
  std::string_view kind;
  ApplicationTest applicationTest;
  std::string_view application;
  std::optional<std::string_view> extension;  // none: only kind and application select the rule
  SessionReader reader;
};

// In the order they are tried; the first that holds wins.
extern const std::array<DispatchRule, 10> DispatchRules;

// The application is asked for only when a rule with an application test has the file's kind.
// An application that is not named fails every application test.
const DispatchRule* SelectRule(const std::string& kind,
                               const std::function<std::optional<std::string>()>& application,
                               const std::string& extension);

// Runs the command whose output the Final Cut Pro X project reader is given. Whatever a stream
// refuses is refused first: strings would wait for ever on a FIFO or read a device without end.
App::CommandRun RunProjectReferences(App& app, const FileItem& project);

}  // namespace mediasweep
