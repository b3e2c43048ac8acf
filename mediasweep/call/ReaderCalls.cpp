/*
 * Maps each reader's name to a function that builds that reader's input from a file and runs the
 * reader on the App. Stream readers go through WithStream, which opens the file as a text stream,
 * runs the reader and then closes the stream. The other readers get the FileItem, its POSIX path,
 * or the output of RunProjectReferences. FindReader looks a name up in this table.
 */
#include "call/ReaderCalls.h"

#include <memory>

#include "Dispatcher.h"

namespace mediasweep::call {

namespace {

// The stream is the caller's, as the dispatcher's is: opened before the reader runs, closed after.
template <typename Read>
ResultList WithStream(const FileItem& file, Read read) {
  std::unique_ptr<TextStream> stream = file.OpenAsTextStream();
  ResultList list = read(*stream);
  stream->Close();
  return list;
}

}  // namespace

// The count 14 must match the entries listed here. The order of the table is also the order in
// which --help prints the names.
const std::array<NamedReader, 14> Readers{{
    {"FinalCutProSession",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.FinalCutProSession(s); });
     }},
    {"FinalCutProSession1",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.FinalCutProSession1(s); });
     }},
    {"FinalCutProSessionBad",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.FinalCutProSessionBad(s); });
     }},
    {"FinalCutProSessionNew",
     [](App& app, const FileItem& f) { return app.FinalCutProSessionNew(f); }},
    {"FCP_XMLExport",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.FCP_XMLExport(s); });
     }},
    {"FCP_XMLSession",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.FCP_XMLSession(s); });
     }},
    {"PPCS6_XMLSession",
     [](App& app, const FileItem& f) {
       // The Premiere Pro reader also takes the folder that holds the file, cut from its POSIX
       // path by dirname.
       return WithStream(
           f, [&](TextStream& s) { return app.PPCS6_XMLSession(app.dirname(f.PosixPath()), s); });
     }},
    {"FCPX_Bundle", [](App& app, const FileItem& f) { return app.FCPX_Bundle(f.PosixPath()); }},
    {"FCPX_Project",
     [](App& app, const FileItem& f) {
       // This reader is given the text output of the project command, not the file or a stream.
       return app.FCPX_Project(RunProjectReferences(app, f).output);
     }},
    {"LiveSession",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.LiveSession(s); });
     }},
    {"LiveSessionOld", [](App& app, const FileItem& f) { return app.LiveSessionOld(f); }},
    {"SoundTrackProSession",
     [](App& app, const FileItem& f) {
       return WithStream(f, [&](TextStream& s) { return app.SoundTrackProSession(s); });
     }},
    {"LogicPro8Session", [](App& app, const FileItem& f) { return app.LogicPro8Session(f); }},
    {"ProToolsSession", [](App& app, const FileItem& f) { return app.ProToolsSession(f); }},
}};

// Names are compared exactly, so a name that differs only in letter case is not found and gives
// nullptr.
const NamedReader* FindReader(std::string_view name) {
  for (const NamedReader& reader : Readers) {
    if (reader.name == name) return &reader;
  }
  return nullptr;
}

}  // namespace mediasweep::call
