// Support for the in-process tests: captured streams and input descriptors.
#include <unistd.h>

#include <string>

#include "FakeTask.h"
#include "RunState.h"

namespace reelpipe::testing {
namespace {

std::string ReadAll(FILE* file) {
  std::fflush(file);
  // Flushing and then rewinding lets each call return everything written so far, not only what
  // came since the last call.
  std::rewind(file);
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

}  // namespace

// Redirects the global gOut and gErr to temporary files for the object's lifetime; the destructor
// puts back the streams saved here.
CapturedStreams::CapturedStreams()
    : out_(std::tmpfile()), err_(std::tmpfile()), savedOut_(gOut), savedErr_(gErr) {
  gOut = out_;
  gErr = err_;
}

CapturedStreams::~CapturedStreams() {
  gOut = savedOut_;
  gErr = savedErr_;
  std::fclose(out_);
  std::fclose(err_);
}

std::string CapturedStreams::Out() { return ReadAll(out_); }
std::string CapturedStreams::Err() { return ReadAll(err_); }

int InputFd(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  // The duplicate descriptor keeps the temporary file open after fclose. It shares the file
  // offset, which the write left at the end, so it is rewound to 0 for reading.
  int fd = dup(fileno(file));
  std::fclose(file);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace reelpipe::testing
