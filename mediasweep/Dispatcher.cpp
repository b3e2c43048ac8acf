/*
 * Chooses a session reader for a file and runs it. MediaSweep checks that the file is readable and
 * may print the application and kind. It then walks DispatchRules with SelectRule, which matches
 * each rule on kind plus application or on extension. Finally it switches on the chosen reader,
 * opening a text stream, passing a path or running an external command, as that reader needs.
 */
#include "Dispatcher.h"

#include "App.h"

namespace mediasweep {

const std::array<DispatchRule, 10> DispatchRules{{
    {"Multitrack Document", ApplicationTest::Equals, "Soundtrack Pro", std::nullopt,
     SessionReader::SoundTrackPro},
    {"Adobe Premiere Pro Project", ApplicationTest::None, "", "prproj", SessionReader::PremierePro},
    {"Final Cut Pro Library", ApplicationTest::Equals, "Final Cut Pro", "fcpbundle",
     SessionReader::FCPXBundle},
    {"Final Cut Pro Project File", ApplicationTest::Equals, "Final Cut Pro", "fcp",
     SessionReader::FinalCutPro7},
    {"Final Cut Pro XML", ApplicationTest::Equals, "Final Cut Pro X", "fcpxml",
     SessionReader::FCPXMLExport},
    {"Final Cut Pro XML File", ApplicationTest::Equals, "Final Cut Pro", "xml",
     SessionReader::FCPXMLSession},
    {"Final Cut Pro Project", ApplicationTest::Equals, "Final Cut Pro X", "fcpproject",
     SessionReader::FCPXProject},
    {"Pro Tools Session", ApplicationTest::Contains, "Pro Tools", "ptf", SessionReader::ProTools},
    {"Logic Pro 8 Project", ApplicationTest::Contains, "Logic Pro", "logic",
     SessionReader::LogicPro8},
    {"Ableton Live Set", ApplicationTest::Contains, "Live", "als", SessionReader::Live},
}};

namespace {

bool ApplicationHolds(const DispatchRule& rule,
                      const std::function<std::optional<std::string>()>& application) {
  // A rule with no application test holds on kind alone, without asking for the application.
  if (rule.applicationTest == ApplicationTest::None) return true;
  std::optional<std::string> name = application();
  if (!name) return false;
  if (rule.applicationTest == ApplicationTest::Equals) return *name == rule.application;
  // Contains: "Pro Tools 12.5" holds for "Pro Tools", while "ProTools" does not.
  return name->find(rule.application) != std::string::npos;
}

}  // namespace

App::CommandRun RunProjectReferences(App& app, const FileItem& project) {
  project.OpenAsTextStream()->Close();
  // The shell path is absolute and quoted, so no file name is read as an option or as syntax.
  return app.RunAndWait("strings " + project.ShellPath() + " | grep rfile:", 1, 25,
                        {"strings", "grep"});
}

const DispatchRule* SelectRule(const std::string& kind,
                               const std::function<std::optional<std::string>()>& application,
                               const std::string& extension) {
  for (const DispatchRule& rule : DispatchRules) {
    // Kind and extension are both tried for each rule before the next one, so a .fcp extension
    // selects the Final Cut Pro 7 rule even when the kind is that of a later rule; && keeps the
    // application query off files whose kind no rule has.
    if (kind == rule.kind && ApplicationHolds(rule, application)) return &rule;
    if (rule.extension && extension == *rule.extension) return &rule;
  }
  return nullptr;
}

ResultList App::MediaSweep(const std::string& path) {
  ResultList result;
  std::optional<FileItem> item = FileItem::FromShellPath(path);
  if (!item || !item->IsReadable()) {
    Print("mediasweep: file not found - " + path);
    // "Err" makes Event_Run report the path and quit with status 1.
    result.push_back("Err");
    return result;
  }

  // Any stage other than 3 prints two lines first: the application, or an empty line when none is
  // named, then the kind.
  if (StageCode != 3) {
    Print(types_.ApplicationName(*item).value_or(""));
    Print(types_.Kind(*item));
  }

  const std::string kind = types_.Kind(*item);
  const DispatchRule* rule = SelectRule(
      kind, [&] { return types_.ApplicationName(*item); }, Extension(path));
  if (rule == nullptr) {
    Print("mediasweep: unknown session filetype - " + path);
    // The empty list also makes Event_Run report an error after this message.
    return result;
  }

  // Generic lambda shared by the stream readers: it opens the file, reads it and closes the stream
  // before returning the list.
  auto withStream = [&](auto read) {
    std::unique_ptr<TextStream> stream = item->OpenAsTextStream();
    ResultList list = read(*stream);
    stream->Close();
    return list;
  };

  switch (rule->reader) {
    case SessionReader::SoundTrackPro:
      return withStream([&](TextStream& s) { return SoundTrackProSession(s); });
    case SessionReader::PremierePro: {
      std::unique_ptr<TextStream> stream = item->OpenAsTextStream();
      ResultList list = PPCS6_XMLSession(dirname(path), *stream);
      stream->Close();
      return list;
    }
    case SessionReader::FCPXBundle:
      return FCPX_Bundle(item->PosixPath());
    case SessionReader::FinalCutPro7:
      return withStream([&](TextStream& s) { return FinalCutProSession(s); });
    case SessionReader::FCPXMLExport:
      return withStream([&](TextStream& s) { return FCP_XMLExport(s); });
    case SessionReader::FCPXMLSession:
      return withStream([&](TextStream& s) { return FCP_XMLSession(s); });
    case SessionReader::FCPXProject: {
      const CommandRun references = RunProjectReferences(*this, *item);
      // A non-zero status, such as grep's when no line matches, gives a list of one empty entry,
      // which Event_Run writes as a blank line.
      if (references.exitCode != 0) {
        result.push_back("");
        return result;
      }
      return FCPX_Project(references.output);
    }
    case SessionReader::ProTools:
      return ProToolsSession(*item);
    case SessionReader::LogicPro8:
      return LogicPro8Session(*item);
    case SessionReader::Live:
      return withStream([&](TextStream& s) { return LiveSession(s); });
  }
  return result;
}

}  // namespace mediasweep
