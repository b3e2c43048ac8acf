/*
 * Helpers for reelpipe's tests. Output is captured in temporary files, input is served from
 * descriptors over temporary files, and scratch folders are made. Programs are spawned with their
 * standard descriptors redirected, and their status and output are collected. RecordingTask
 * forwards each step to a wrapped task and keeps each command and the range, timeout and data it
 * ran with. DriveBench opens an emulated drive for in-process runs of the copy loop, and
 * ScriptedTask answers every command with a fixed reply.
 */
#include "testing/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "FatalExit.h"
#include "Writer.h"

extern char** environ;

namespace reelpipe::testing {
namespace {

// Flushes pending writes and reads from the start, then seeks back to the end so later writes
// append. Repeated calls therefore each return everything written so far.
std::string ReadAll(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fseek(file, 0, SEEK_END);
  return text;
}

}  // namespace

CapturedStreams::CapturedStreams() : out_(std::tmpfile()), err_(std::tmpfile()) {}

CapturedStreams::~CapturedStreams() {
  std::fclose(out_);
  std::fclose(err_);
}

std::string CapturedStreams::Out() const { return ReadAll(out_); }
std::string CapturedStreams::Err() const { return ReadAll(err_); }

// Only standard output is tied to the captured file; the input is the given descriptor.
LinuxStandardStreams CapturedStreams::Standard(int input) const {
  return LinuxStandardStreams(input, fileno(out_));
}

// The duplicated descriptor keeps the temporary file open after fclose. It shares the file offset,
// which sits at the end after writing, so it is rewound before being returned.
int InputFd(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  int fd = dup(fileno(file));
  std::fclose(file);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// mkdtemp fills in the XXXXXX in place, so pattern holds the real folder name afterwards. On
// failure the test is marked failed, but the path is still stored.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "reelpipe-test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode passes the bytes unchanged. A file that cannot be opened reads as an empty string,
// which the tests take as an empty tape or trace.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// getline strips each newline. A last line without one is still kept, and no empty element follows
// a final newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Truncates the stdout and stderr files first, so results never mix with an earlier run in the
// same folder.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& inputPath, const TempDir& scratch,
                         const std::vector<int>& closed) {
  const std::string out = scratch.Path("stdout");
  const std::string err = scratch.Path("stderr");
  WriteFile(out, "");
  WriteFile(err, "");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::pair<const std::string*, int> streams[] = {
      {&inputPath, O_RDONLY}, {&out, O_WRONLY | O_TRUNC}, {&err, O_WRONLY | O_TRUNC}};
  // Descriptors 0, 1 and 2 are each either closed in the child or opened on their file, matching
  // the order of streams[].
  for (int fd = 0; fd <= 2; ++fd) {
    if (std::find(closed.begin(), closed.end(), fd) != closed.end())
      posix_spawn_file_actions_addclose(&actions, fd);
    else
      posix_spawn_file_actions_addopen(&actions, fd, streams[fd].first->c_str(), streams[fd].second,
                                       0644);
  }
  // argv[0] is the program path exactly as given. posix_spawn needs non-const char*, so the words
  // are copied, and they must outlive the spawn call.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ProcessResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A run killed by signal N reports 1000 + N, which no exit status can equal.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1000 + WTERMSIG(wstatus);
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

// Records a new command for each command block set, even one the inner task refuses.
int RecordingTask::SetCommandDescriptorBlock(const uint8_t* cdb, int length) {
  SentCommand command;
  command.cdb.assign(cdb, cdb + length);
  sent.push_back(command);
  stepOrder.push_back("cdb");
  return inner_.SetCommandDescriptorBlock(cdb, length);
}

// The range is kept only when the inner task accepts it. A refused range clears it, so a later
// execution records no length and no data.
int RecordingTask::SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) {
  stepOrder.push_back("range");
  const int rc = inner_.SetScatterGatherEntries(buffer, length, direction);
  if (rc == 0) {
    buffer_ = buffer;
    length_ = length;
    direction_ = direction;
  } else {
    buffer_ = nullptr;
    length_ = 0;
    direction_ = Direction::None;
  }
  return rc;
}

int RecordingTask::SetTimeoutDuration(uint32_t milliseconds) {
  stepOrder.push_back("timeout");
  const int rc = inner_.SetTimeoutDuration(milliseconds);
  if (rc == 0) timeout_ = milliseconds;
  return rc;
}

// Only a successful execution fills in the latest command, with the range and timeout held at that
// moment. Data is copied only for commands to the device. Running again without a new command
// block overwrites the same entry.
int RecordingTask::ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) {
  stepOrder.push_back("execute");
  const int rc = inner_.ExecuteTaskSync(sense, taskStatus, transferred);
  if (rc == 0 && !sent.empty()) {
    SentCommand& command = sent.back();
    command.executed = true;
    command.length = length_;
    command.direction = direction_;
    command.timeoutMs = timeout_;
    if (direction_ == Direction::ToDevice && buffer_)
      command.written.assign(buffer_, buffer_ + length_);
  }
  return rc;
}

std::vector<SentCommand> RecordingTask::Executed(uint8_t opcode) const {
  std::vector<SentCommand> out;
  for (const SentCommand& command : sent)
    if (command.executed && command.cdb[0] == opcode) out.push_back(command);
  return out;
}

std::vector<uint8_t> RecordingTask::ExecutedOpcodes() const {
  std::vector<uint8_t> out;
  for (const SentCommand& command : sent)
    if (command.executed) out.push_back(command.cdb[0]);
  return out;
}

// Puts a changer beside the drive with 2 drives, 24 slots, 1 port and the given cartridges.
emu::DriveConfig Library(std::vector<emu::ChangerConfig::Tape> tapes) {
  emu::DriveConfig config;
  config.changer.present = true;
  config.changer.drives = 2;
  config.changer.slots = 24;
  config.changer.ports = 1;
  config.changer.tapes = std::move(tapes);
  return config;
}

// run writes to the captured streams and uses the layer's clock. Opening drive 0, taking exclusive
// access and creating a task stop at the first failure, and then recorder_ stays empty.
DriveBench::DriveBench(emu::DriveConfig config) : standard(streams.Standard()), layer_(1, config) {
  run.out = streams.out();
  run.err = streams.err();
  run.streams = &standard;
  run.clock = &layer_.GetClock();
  if (layer_.OpenDeviceInterface(0, device_) != 0 || device_->ObtainExclusiveAccess() != 0 ||
      !(task_ = device_->CreateSCSITask())) {
    ADD_FAILURE() << "the emulated drive did not open";
    return;
  }
  recorder_ = std::make_unique<RecordingTask>(*task_);
}

// The descriptor is closed here once the copy returns.
int DriveBench::Copy(const std::string& input) {
  const int fd = InputFd(input);
  const int status = CopyFrom(fd);
  close(fd);
  return status;
}

// The streams reading fd are a local, so run.streams is pointed back at standard before returning
// to avoid leaving it pointing at a dead object.
int DriveBench::CopyFrom(int fd) {
  LinuxStandardStreams input = streams.Standard(fd);
  run.streams = &input;
  int status = -1;
  try {
    IO_Write(run, task());
  } catch (const FatalExit& fatal) {
    status = fatal.status;
  }
  run.streams = &standard;
  return status;
}

// Copies as much of the reply as fits the last range: a 40-byte reply into a 32-byte range copies
// 32 and reports 32 transferred. With no range set, it reports 0 transferred. The status and sense
// are the fields as set, and the call itself always succeeds.
int ScriptedTask::ExecuteTaskSync(SenseData& senseOut, uint32_t& taskStatus,
                                  uint64_t& transferred) {
  ++executions;
  const size_t n = std::min<size_t>(reply.size(), length_);
  if (buffer_ && n > 0) std::memcpy(buffer_, reply.data(), n);
  transferred = buffer_ ? n : 0;
  taskStatus = status;
  senseOut = sense;
  return 0;
}

}  // namespace reelpipe::testing
