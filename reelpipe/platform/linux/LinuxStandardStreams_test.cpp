#include "platform/linux/LinuxStandardStreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace reelpipe {
namespace {

// A pipe whose ends are closed at the end of the test.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  void CloseWriteEnd() {
    close(fds[1]);
    fds[1] = -1;
  }
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// More than a pipe holds, written to a non-blocking end: the kernel takes it in short writes
// and refuses with EAGAIN in between, and every byte still arrives once, in order.
TEST(LinuxStandardStreams, OutputLargerThanThePipeArrivesWhole) {
  Pipe channel;
  SetNonBlocking(channel.fds[1]);
  std::vector<uint8_t> bytes(1 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 4093);

  std::string received;
  std::thread reader([&] {
    char chunk[1000];
    ssize_t got;
    while ((got = read(channel.fds[0], chunk, sizeof chunk)) > 0) received.append(chunk, got);
  });
  LinuxStandardStreams streams(-1, channel.fds[1]);
  StreamResult result = streams.WriteOutput(bytes.data(), bytes.size());
  channel.CloseWriteEnd();
  reader.join();

  EXPECT_EQ(result.error, nullptr);
  EXPECT_EQ(result.count, bytes.size());
  EXPECT_TRUE(received == std::string(bytes.begin(), bytes.end()));
}

TEST(LinuxStandardStreams, FailuresGiveTheSystemsReason) {
  LinuxStandardStreams closed(-1, -1);
  uint8_t byte = 0;
  EXPECT_STREQ(closed.ReadInput(&byte, 1).error, "Bad file descriptor");
  EXPECT_STREQ(closed.WriteOutput(&byte, 1).error, "Bad file descriptor");

  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  LinuxStandardStreams toFull(-1, full);
  StreamResult result = toFull.WriteOutput(&byte, 1);
  close(full);
  EXPECT_STREQ(result.error, "No space left on device");
  EXPECT_EQ(result.count, 0u);
}

}  // namespace
}  // namespace reelpipe
