// mediasweep-call [-r] [-a] READER PATH
//
// Test use only: runs one reader of the application object on a file and prints its list.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App.h"
#include "ConsoleRun.h"
#include "call/ReaderCalls.h"
#include "platform/FileItem.h"
#include "platform/SystemFileTypes.h"

namespace {

using namespace mediasweep;

// Kept apart from the 0 and 1 that a finished run returns, so a test can tell a bad call from a
// failing reader.
constexpr int kUsageStatus = 2;

void PrintHelp() {
  std::cout << "usage: mediasweep-call [-r] [-a] [--] READER PATH\n"
               "\n"
               "Runs the reader READER of mediasweep's application object on the file PATH, with\n"
               "the input that reader takes (an open stream, the file, its path, or for\n"
               "FCPX_Project the output of the strings command that mediasweep runs), and prints\n"
               "the list it returns, one entry per line. The file's kind is not looked at and no\n"
               "diagnostic lines are printed. For tests; not installed.\n"
               "\n"
               "  -r      set ExcludeRenders, as mediasweep -r does\n"
               "  -a      set IncludeReferencedFiles, as mediasweep -a does\n"
               "  --      ends the options, so PATH may begin with \"-\"\n"
               "  --help  this text\n"
               "\n"
               "Readers:";
  // The names come from the reader table, so the help lists exactly the readers that FindReader
  // accepts.
  for (const call::NamedReader& reader : call::Readers) std::cout << ' ' << reader.name;
  std::cout
      << "\n"
         "\n"
         "Exit status: 0 with the list printed; 1 when the reader fails (mediasweep's failure\n"
         "lines on standard output) or the list cannot be written; 2 for a usage error, an\n"
         "unknown reader or a file that is missing or cannot be read (one line on standard\n"
         "error).\n";
}

// Keeps the message on one line whatever the path holds.
std::string OneLine(std::string_view text) {
  std::string line;
  // Only line feeds are rewritten; other control bytes, such as a carriage return, pass through
  // unchanged.
  for (char c : text) {
    if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return line;
}

int UsageError(const std::string& message) {
  std::cerr << "mediasweep-call: " << OneLine(message) << '\n';
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  bool excludeRenders = false;
  bool includeReferencedFiles = false;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is an operand, and after "--" every argument is one. Before that, options and
    // operands may come in any order.
    if (optionsEnded || !argument.starts_with('-') || argument == "-") {
      operands.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-r") {
      excludeRenders = true;
    } else if (argument == "-a") {
      includeReferencedFiles = true;
    } else if (argument == "--help" || argument == "-h") {
      PrintHelp();
      return 0;
    } else {
      // An unknown option ends the run before the operands are counted, so "-x" is reported even
      // when operands are missing.
      return UsageError("unknown option " + std::string(argument) + " (see --help)");
    }
  }
  // Too few and too many operands give the same message, and nothing has been opened yet.
  if (operands.size() != 2) return UsageError("expected READER PATH (see --help)");

  const call::NamedReader* reader = call::FindReader(operands[0]);
  if (reader == nullptr) return UsageError("unknown reader - " + operands[0]);
  // The path is taken as it is, with no shell-style escapes.
  const std::optional<FileItem> file = FileItem::FromPosixPath(operands[1]);
  // A path that FromPosixPath rejects and a file that cannot be read give the same message, so a
  // missing file and a closed one look alike.
  if (!file || !file->IsReadable()) return UsageError("file not found - " + operands[1]);

  auto types = MakeSystemFileTypes();
  // A final-release stage, so the Premiere Pro reader prints no beta-stage lines either.
  App app(std::cout, *types, 3);
  // Both flags are set before any reader runs, mirroring mediasweep's -r and -a options.
  app.ExcludeRenders = excludeRenders;
  app.IncludeReferencedFiles = includeReferencedFiles;

  // RunConsole wraps the reader, so a failure inside it ends with mediasweep's failure lines on
  // standard output and status 1.
  return RunConsole(app, [&] {
    // Entries are printed through the App one per line, in the order the reader returned them,
    // with no sorting and no removal of repeats here.
    for (const std::string& entry : reader->read(app, *file)) app.Print(entry);
  });
}
