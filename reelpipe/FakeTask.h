#pragma once
// Test double of a drive's task and drive layer: records every command and answers from a script.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/DriveLayer.h"

namespace reelpipe::testing {

struct SentCommand {
  std::vector<uint8_t> cdb;
  uint32_t length = 0;
  Direction direction = Direction::None;
  uint32_t timeoutMs = 0;
  std::vector<uint8_t> written;   // the data of a command to the device
};

enum class FakeStep { Cdb, Range, Timeout, Execute };

class FakeTask : public Task {
 public:
  // What the drive reports.
  uint8_t density = 0x58;
  uint32_t blockLength = 0;
  bool writeProtectedMode = false;   // MODE SENSE byte 2 bit 7
  bool atBot = false;                // REQUEST SENSE byte 19 bit 0
  bool writeProtectedSense = false;  // REQUEST SENSE byte 20 bit 4
  // CHECK CONDITION on the Nth (1-based) command of an opcode: key, ASC, ASCQ.
  std::map<std::pair<uint8_t, int>, std::array<uint8_t, 3>> checks;
  // A step of the Nth command of an opcode fails with this result.
  std::map<std::pair<uint8_t, int>, std::pair<FakeStep, int>> failures;

  std::vector<SentCommand> sent;        // executed commands
  std::vector<std::string> stepOrder;   // "cdb", "range", "timeout", "execute"

  int SetCommandDescriptorBlock(const uint8_t* cdb, int length) override {
    pending_ = SentCommand{};
    pending_.cdb.assign(cdb, cdb + length);
    ++counts_[cdb[0]];
    stepOrder.push_back("cdb");
    return Fail(FakeStep::Cdb);
  }
  int SetScatterGatherEntries(uint8_t* buffer, uint32_t length, Direction direction) override {
    buffer_ = buffer;
    pending_.length = length;
    pending_.direction = direction;
    stepOrder.push_back("range");
    return Fail(FakeStep::Range);
  }
  int SetTimeoutDuration(uint32_t milliseconds) override {
    timeout_ = milliseconds;
    stepOrder.push_back("timeout");
    return Fail(FakeStep::Timeout);
  }
  int ExecuteTaskSync(SenseData& sense, uint32_t& taskStatus, uint64_t& transferred) override {
    stepOrder.push_back("execute");
    if (int rc = Fail(FakeStep::Execute); rc != 0) return rc;
    pending_.timeoutMs = timeout_;
    taskStatus = 0;
    transferred = 0;
    const uint8_t op = pending_.cdb[0];
    if (op == 0x1A && buffer_) {
      buffer_[2] = writeProtectedMode ? 0x80 : 0;
      buffer_[4] = density;
      buffer_[9] = static_cast<uint8_t>(blockLength >> 16);
      buffer_[10] = static_cast<uint8_t>(blockLength >> 8);
      buffer_[11] = static_cast<uint8_t>(blockLength);
      transferred = 12;
    } else if (op == 0x03 && buffer_) {
      buffer_[0] = 0x70;
      buffer_[19] = atBot ? 0x01 : 0;
      buffer_[20] = writeProtectedSense ? 0x10 : 0;
      transferred = 32;
    } else if (op == 0x0A && buffer_) {
      pending_.written.assign(buffer_, buffer_ + pending_.length);
      transferred = pending_.length;
    }
    if (auto it = checks.find({op, counts_[op]}); it != checks.end()) {
      taskStatus = kCheckCondition;
      sense[0] = 0x70;
      sense[2] = it->second[0];
      sense[12] = it->second[1];
      sense[13] = it->second[2];
    }
    sent.push_back(pending_);
    return 0;
  }

  std::vector<SentCommand> Sent(uint8_t op) const {
    std::vector<SentCommand> out;
    for (const SentCommand& c : sent)
      if (c.cdb[0] == op) out.push_back(c);
    return out;
  }

 private:
  int Fail(FakeStep step) {
    if (pending_.cdb.empty()) return 0;
    auto it = failures.find({pending_.cdb[0], counts_[pending_.cdb[0]]});
    return it != failures.end() && it->second.first == step ? it->second.second : 0;
  }

  SentCommand pending_;
  uint8_t* buffer_ = nullptr;
  uint32_t timeout_ = 0;
  std::map<uint8_t, int> counts_;
};

// Standard output and error of the program as text, for in-process tests.
class CapturedStreams {
 public:
  CapturedStreams();
  ~CapturedStreams();
  std::string Out();
  std::string Err();

 private:
  FILE* out_;
  FILE* err_;
  FILE* savedOut_;
  FILE* savedErr_;
};

// A file descriptor reading the given bytes.
int InputFd(const std::string& bytes);

}  // namespace reelpipe::testing
