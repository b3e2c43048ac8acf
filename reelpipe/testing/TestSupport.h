#pragma once
// What reelpipe's tests share: captured streams, input descriptors, temporary folders, running
// a program as a user would, a task that records what was sent through it, and a changer
// library to run it against.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RunState.h"
#include "emu/EmulatedDriveLayer.h"
#include "platform/DriveLayer.h"
#include "platform/linux/LinuxStandardStreams.h"

namespace reelpipe::testing {

// Two temporary files to hand to the program as its output and error streams.
class CapturedStreams {
 public:
  CapturedStreams();
  ~CapturedStreams();
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;

  FILE* out() const { return out_; }
  FILE* err() const { return err_; }
  std::string Out() const;  // everything written so far
  std::string Err() const;
  // Standard streams that read input from the descriptor and write output behind out().
  LinuxStandardStreams Standard(int input = -1) const;

 private:
  FILE* out_;
  FILE* err_;
};

// A descriptor reading the given bytes; the caller closes it.
int InputFd(const std::string& bytes);

// A fresh folder of its own, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::vector<std::string> Lines(const std::string& text);

struct ProcessResult {
  int status = -1;  // the exit status, or 1000 plus the signal that ended it
  std::string out;
  std::string err;
};

// Runs program with args, standard input from inputPath, the streams collected in scratch;
// the standard descriptors listed in closed start closed instead, as under a daemon.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& inputPath, const TempDir& scratch,
                         const std::vector<int>& closed = {});

// One command that went through a RecordingTask.
struct SentCommand {
  std::vector<uint8_t> cdb;
  uint32_t length = 0;
  Direction direction = Direction::None;
  uint32_t timeoutMs = 0;        // what the task held when it ran
  std::vector<uint8_t> written;  // the data of a command to the device
  bool executed = false;         // false: the execution step was refused
};

// Passes every step to the task it wraps and keeps what it saw.
class RecordingTask : public Task {
 public:
  explicit RecordingTask(Task& inner) : inner_(inner) {}

  int SetCommandDescriptorBlock(const uint8_t* cdb, int length) override;
  int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) override;
  int SetTimeoutDuration(uint32_t milliseconds) override;
  int ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) override;

  std::vector<SentCommand> Executed(uint8_t opcode) const;  // executed commands of an opcode
  std::vector<uint8_t> ExecutedOpcodes() const;

  std::vector<SentCommand> sent;       // one per command block set
  std::vector<std::string> stepOrder;  // "cdb", "range", "timeout", "execute"

 private:
  Task& inner_;
  uint8_t* buffer_ = nullptr;
  uint32_t length_ = 0;
  Direction direction_ = Direction::None;
  uint32_t timeout_ = 0;
};

// A drive in a tape library: two drives at elements 1 and 2, 24 slots from 4096, one port at
// 16, and the cartridges where they lie.
emu::DriveConfig Library(std::vector<emu::ChangerConfig::Tape> tapes = {});

// One emulated drive opened as a run opens it, its task recorded, and a run state that writes
// to captured streams: for tests that call the program's pieces in-process.
class DriveBench {
 public:
  explicit DriveBench(emu::DriveConfig config = {});

  emu::EmulatedDrive& drive() { return layer_.drive(0); }
  const emu::VirtualClock& clock() const { return layer_.clock(); }
  RecordingTask& task() { return *recorder_; }
  // Runs the copy loop over the bytes, or what the descriptor reads, with run.blockSize; the
  // status a fatal exit ended it with, or -1.
  int Copy(const std::string& input);
  int CopyFrom(int fd);

  CapturedStreams streams;
  LinuxStandardStreams standard;  // no input; output behind streams.out()
  RunState run;

 private:
  emu::EmulatedDriveLayer layer_;
  std::unique_ptr<DeviceInterface> device_;
  std::unique_ptr<Task> task_;
  std::unique_ptr<RecordingTask> recorder_;
};

// A task that answers every command with the same reply: the data it sends, its status and
// sense. For replies no drive model gives, such as malformed pages.
class ScriptedTask : public Task {
 public:
  std::vector<uint8_t> reply;
  uint32_t status = 0;
  SenseData sense{};
  int executions = 0;

  int SetCommandDescriptorBlock(const uint8_t*, int) override { return 0; }
  int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction) override {
    buffer_ = buffer;
    length_ = length;
    return 0;
  }
  int SetTimeoutDuration(uint32_t) override { return 0; }
  int ExecuteTaskSync(SenseData& senseOut, uint32_t& taskStatus, uint64_t& transferred) override;

 private:
  uint8_t* buffer_ = nullptr;
  uint32_t length_ = 0;
};

}  // namespace reelpipe::testing
