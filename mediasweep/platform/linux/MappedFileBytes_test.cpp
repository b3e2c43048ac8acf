// The byte view of a file stream: the file mapped in place, and what happens when it shrinks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/Failure.h"
#include "platform/linux/BusErrorGuard.h"
#include "platform/linux/FileTextStream.h"
#include "testing/TempDir.h"

namespace mediasweep {
namespace {

// Read at run time, so the sizes below land on or past page boundaries on any page size.
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

class MappedFileBytesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

// The content has NULs at both ends and 0xFF at the start of the second page. ReadWhole is called
// after ReadAll has moved the position to the end and must still give the whole file. The empty
// file has no size to map and is read instead. Close does not raise because nothing shrank.
TEST_F(MappedFileBytesTest, TheWholeFileWhateverTheStreamPosition) {
  std::string bytes(3 * kPage + 17, 'x');
  bytes[0] = '\0';
  bytes[kPage] = '\xFF';
  bytes.back() = '\0';
  for (const std::string& content : {bytes, std::string()}) {
    std::unique_ptr<TextStream> stream = OpenFileTextStream(dir.Write("f.bin", content));
    stream->ReadAll();
    EXPECT_EQ(stream->ReadWhole()->View(), content);
    EXPECT_NO_THROW(stream->Close());
  }
  // A file that reports no size is read.
  std::unique_ptr<TextStream> status = OpenFileTextStream("/proc/self/status");
  // /proc files report a size of 0, so this one is read rather than mapped.
  EXPECT_TRUE(status->ReadWhole()->View().starts_with("Name:"));
}

TEST_F(MappedFileBytesTest, ManyFilesOneAfterTheOther) {
  const std::string path = dir.Write("f.bin", "abc");
  // Each stream and its view are released every round, so a hundred rounds in a row check that
  // opening, mapping and closing work again each time.
  for (int i = 0; i < 100; ++i) {
    std::unique_ptr<TextStream> stream = OpenFileTextStream(path);
    ASSERT_EQ(stream->ReadWhole()->View(), "abc") << i;
  }
}

TEST_F(MappedFileBytesTest, AFileThatShrinksWhileMappedIsAFailedReadNotACrash) {
  const std::string path = dir.Write("f.bin", std::string(4 * kPage, 'x'));
  std::unique_ptr<TextStream> stream = OpenFileTextStream(path);
  {
    const std::unique_ptr<FileBytes> file = stream->ReadWhole();
    const std::string_view view = file->View();
    // The file is cut to one page plus 10 bytes while still mapped at four pages.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kPage + 10)), 0);
    // Every byte is still readable: what was cut off reads as zeros.
    EXPECT_EQ(static_cast<size_t>(std::count(view.begin(), view.end(), 'x')), kPage + 10);
    EXPECT_EQ(view.size(), 4 * kPage);
  }
  // The failure surfaces at Close, after the inner block destroyed the FileBytes, which set the
  // shared shrink flag.
  try {
    stream->Close();
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(),
                 ("cannot read " + path + ": the file shrank while it was read").c_str());
  }
}

TEST_F(MappedFileBytesTest, ABusErrorOutsideAGuardedMappingStillEndsTheProcess) {
  const std::string path = dir.Write("f.bin", std::string(2 * kPage, 'x'));
  // Runs in a child. The guarded mapping installs the handler; a second, unguarded mapping of
  // another file is then cut to zero length. Reading past its new end must still die with SIGBUS.
  // Exit codes 3 to 5 mark the other outcomes.
  EXPECT_EXIT(
      {
        const std::string guarded = dir.Write("g.bin", "g");
        std::unique_ptr<TextStream> stream = OpenFileTextStream(guarded);
        const std::unique_ptr<FileBytes> file = stream->ReadWhole();  // the handler is in place
        const int fd = open(path.c_str(), O_RDONLY);
        auto* data = static_cast<const volatile char*>(
            mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, fd, 0));
        if (ftruncate(open(path.c_str(), O_WRONLY), 0) != 0) _exit(3);
        _exit(data[kPage] == 'x' ? 4 : 5);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace mediasweep
