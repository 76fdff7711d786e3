// Copying a stretch of one open file to another, and the fault switch around it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"

namespace sorrelwright::platform {
namespace {

using test::Audio;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Gives each test a source opened for reading and a new, empty target. The calls return error
// codes, which count as true when they hold an error, so ASSERT_FALSE means that the call
// succeeded.
class CopyDataTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(FSourcePath, FSource);
    ASSERT_FALSE(OpenForReading(FSourcePath, FFrom));
    ASSERT_FALSE(CreateNew(FTargetPath, 0600, FTo));
  }

  // Declared first because both paths are built from it. Members are destroyed in reverse order,
  // so the files close before the folder goes.
  test::TTempFolder FFolder;
  std::string FSourcePath = FFolder / "source";
  std::string FTargetPath = FFolder / "target";
  // 3145733 bytes: large, and not a whole number of blocks.
  std::string FSource = Audio(3 * 1024 * 1024 + 5);
  TFile FFrom;
  TFile FTo;
  test::TFaultScope FFaults;  // last: cleared before the files close
};

TEST_F(CopyDataTest, CopiesTheStretchAfterWhatWasWrittenBefore) {
  ASSERT_FALSE(WriteAll(FTo, "head", 4));
  // The source offset is passed in, while the target is written at its current position. The copy
  // must move that position on, or "tail" would overwrite copied bytes.
  ASSERT_FALSE(CopyData(FFrom, 1000, 2 * 1024 * 1024, FTo));
  ASSERT_FALSE(WriteAll(FTo, "tail", 4));
  ASSERT_FALSE(FTo.Close());
  EXPECT_EQ(ReadFileBytes(FTargetPath), "head" + FSource.substr(1000, 2 * 1024 * 1024) + "tail");
}

TEST_F(CopyDataTest, NothingToCopyWritesNothing) {
  // Starts exactly at the end of the source, which is no error as long as nothing is asked for.
  ASSERT_FALSE(CopyData(FFrom, static_cast<std::int64_t>(FSource.size()), 0, FTo));
  ASSERT_FALSE(FTo.Close());
  EXPECT_EQ(ReadFileBytes(FTargetPath), "");
}

TEST_F(CopyDataTest, SourceShorterThanAskedIsAnError) {
  const auto size = static_cast<std::int64_t>(FSource.size());
  // Only 10 of the 20 bytes exist. The copy must report that and not pass off a shorter result as
  // success.
  EXPECT_EQ(CopyData(FFrom, size - 10, 20, FTo), std::errc::io_error);
}

TEST_F(CopyDataTest, CopiesAcrossFileSystemsWhereTheKernelRefuses) {
  // A file in shared memory and one on the disk: the kernel copy refuses, the buffered loop works.
  TFileStatus memory, disk;
  if (StatusOf("/dev/shm", memory) || StatusOf(FFolder.Path(), disk) ||
      memory.Device == disk.Device) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  char pattern[] = "/dev/shm/sw-copy-XXXXXX";
  // mkstemp opens the file and writes its name into the pattern; the descriptor is then handed to
  // a TFile.
  const int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  TFile memoryFile(fd);
  ASSERT_FALSE(WriteAll(memoryFile, FSource.data(), FSource.size()));
  ::unlink(pattern);
  // Writing left the source's own position at its end, yet the copy starts at byte 7, because it
  // goes by the offset it is given. The name is gone already, but the data lasts while the
  // descriptor is open.
  ASSERT_FALSE(CopyData(memoryFile, 7, static_cast<std::int64_t>(FSource.size()) - 7, FTo));
  ASSERT_FALSE(FTo.Close());
  EXPECT_EQ(ReadFileBytes(FTargetPath), FSource.substr(7));
}

TEST_F(CopyDataTest, InjectedFullDiskIsReported) {
  FFaults.FailNthCall(TOperation::CopyData, 1, ENOSPC);
  EXPECT_EQ(CopyData(FFrom, 0, 100, FTo), std::errc::no_space_on_device);
}

TEST(Faults, NthCallOfAnOperationFailsAndOthersPass) {
  test::TTempFolder folder;
  const std::string path = folder / "file";
  WriteFileBytes(path, "x");
  TFileStatus status;
  test::TFaultScope faults;
  faults.FailNthCall(TOperation::Stat, 2, EIO);
  EXPECT_FALSE(StatusOf(path, status));
  EXPECT_EQ(StatusOf(path, status), std::errc::io_error);
  EXPECT_FALSE(StatusOf(path, status));  // only the second call fails
  // The call that was made to fail is counted too.
  EXPECT_EQ(CallCount(TOperation::Stat), 3);
}

TEST(Faults, LinksAreResolvedThroughTheSwitch) {
  test::TTempFolder folder;
  std::string target;
  test::TFaultScope faults;
  faults.FailNthCall(TOperation::Stat, 1, EIO);
  EXPECT_EQ(ResolveLinks(folder.Path(), target), std::errc::io_error);
  // Clearing disarms the fault within the scope, so the same call on the same folder now succeeds.
  faults.Clear();
  EXPECT_FALSE(ResolveLinks(folder.Path(), target));
}

// A test whose assertion fails returns early, or throws: either way the next one starts with the
// switch clear.
TEST(Faults, AScopeLeavesTheSwitchClearHoweverItIsLeft) {
  test::TTempFolder folder;
  const std::string path = folder / "file";
  WriteFileBytes(path, "x");
  TFileStatus status;
  // Arms two kinds of fault, one by call number and one by path, and leaves without clearing
  // either, so the scope's destructor has to undo both.
  const auto armAndLeave = [] {
    test::TFaultScope faults;
    faults.FailFromNthCall(TOperation::Stat, 1, EIO);
    faults.FailCallsOnPaths(TOperation::Stat, "/", EACCES);
  };
  armAndLeave();
  EXPECT_FALSE(StatusOf(path, status));
  try {
    test::TFaultScope faults;
    faults.FailFromNthCall(TOperation::Stat, 1, EIO);
    // Unwinding destroys the scope before the handler is entered, so the switch is clear by the
    // time the exception is caught.
    throw std::runtime_error("a failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(StatusOf(path, status));
}

}  // namespace
}  // namespace sorrelwright::platform
