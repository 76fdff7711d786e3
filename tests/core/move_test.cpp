/*
 * Checks that moving a file keeps its bytes, mode and modification time, never replaces a file at
 * the target, and leaves the source whole when it fails. The fixture makes a source file in one
 * temporary folder and an empty target folder beside it. Faults armed through the platform layer
 * force the copying path or break one of its calls; they must be cleared before the outcome is
 * checked or the file is moved back. Two helpers describe the permitted outcomes: moved whole, or
 * source intact with an empty target folder.
 */
#include "platform/move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"

namespace sorrelwright::platform {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

// Names in the folder, sorted, so a test sees any temporary file left behind.
std::vector<std::string> Entries(const std::string& folder) {
  // The iterator gives names in no fixed order, hence the sort; it also yields hidden names, so a
  // dot file left behind would show.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class MoveFile : public testing::Test {
 protected:
  void SetUp() override {
    FSource = FFrom / "song.mp3";
    FTarget = FTo / "song.mp3";
    WriteFileBytes(FSource, FBytes);
    ASSERT_EQ(chmod(FSource.c_str(), 0640), 0);
    // Set after writing, which would itself change the time. The access time is left alone, and
    // the odd nanoseconds reveal a move that keeps whole seconds only.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, FSource.c_str(), times, 0), 0);
  }
  // Faults are armed by free functions, not by an object of the test, so one left over from a
  // failed assertion could reach the next test.
  void TearDown() override { ClearFaults(); }

  void ExpectMovedWhole() {
    EXPECT_FALSE(FileExists(FSource));
    EXPECT_EQ(ReadFileBytes(FTarget), FBytes);
    TFileStatus status;
    ASSERT_FALSE(StatusOf(FTarget, status));
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(status.Mode & 07777, 0640u);
    EXPECT_EQ(status.Modified.tv_sec, 1'000'000'000);
    EXPECT_EQ(status.Modified.tv_nsec, 123'456'789);
    EXPECT_EQ(Entries(FTo.Path()), std::vector<std::string>{"song.mp3"});
  }
  void ExpectSourceWholeAndNothingLeft() {
    EXPECT_EQ(ReadFileBytes(FSource), FBytes);
    EXPECT_FALSE(FileExists(FTarget));
    EXPECT_TRUE(Entries(FTo.Path()).empty());
  }

  TTempFolder FFrom;
  TTempFolder FTo;
  std::string FSource;
  std::string FTarget;
  const std::string FBytes = test::Audio(300'000);
};

TEST_F(MoveFile, RenamesWithinOneFileSystem) {
  // The result is an error code, so false means success.
  ASSERT_FALSE(MoveFileNoReplace(FSource, FTarget));
  ExpectMovedWhole();
}

TEST_F(MoveFile, NeverReplacesAFileAtTheTarget) {
  WriteFileBytes(FTarget, "other");
  EXPECT_EQ(MoveFileNoReplace(FSource, FTarget), std::errc::file_exists);
  EXPECT_EQ(ReadFileBytes(FTarget), "other");
  EXPECT_EQ(ReadFileBytes(FSource), FBytes);
}

TEST_F(MoveFile, CopiesWhenTheRenameCannotCrossFileSystems) {
  // Only the first rename fails; the one that puts the finished copy in place goes through.
  FailNthCall(TOperation::Rename, 1, EXDEV);
  ASSERT_FALSE(MoveFileNoReplace(FSource, FTarget));
  ExpectMovedWhole();
}

TEST_F(MoveFile, CopyNeverReplacesAFileAtTheTarget) {
  WriteFileBytes(FTarget, "other");
  FailNthCall(TOperation::Rename, 1, EXDEV);
  EXPECT_EQ(MoveFileNoReplace(FSource, FTarget), std::errc::file_exists);
  EXPECT_EQ(ReadFileBytes(FTarget), "other");
  EXPECT_EQ(ReadFileBytes(FSource), FBytes);
  // The refused copy must also have removed its temporary file.
  EXPECT_EQ(Entries(FTo.Path()), std::vector<std::string>{"song.mp3"});
}

struct TCopyFault {
  TOperation Operation;
  // Counts calls of this operation only, starting at 1.
  int Nth;
};

class MoveByCopyFault : public MoveFile, public testing::WithParamInterface<TCopyFault> {};

// Every step of the copying move failing leaves the original whole and no temporary file.
TEST_P(MoveByCopyFault, LeavesTheOriginalWhole) {
  FailNthCall(GetParam().Operation, GetParam().Nth, EIO);
  // Calls the copying move directly, so the count starts at its own first call, with no attempted
  // plain rename before it.
  EXPECT_EQ(MoveByCopy(FSource, FTarget), std::errc::io_error);
  ClearFaults();
  ExpectSourceWholeAndNothingLeft();
}

// Every case expects the same outcome, so even a failed Rename or Remove must leave nothing at the
// target.
INSTANTIATE_TEST_SUITE_P(
    Steps, MoveByCopyFault,
    testing::Values(TCopyFault{TOperation::Open, 1}, TCopyFault{TOperation::Stat, 1},
                    TCopyFault{TOperation::Open, 2}, TCopyFault{TOperation::CopyData, 1},
                    TCopyFault{TOperation::Sync, 1}, TCopyFault{TOperation::Chmod, 1},
                    TCopyFault{TOperation::Chmod, 2}, TCopyFault{TOperation::Rename, 1},
                    TCopyFault{TOperation::Remove, 1}));

TEST_F(MoveFile, SteppingThroughEveryCallOfTheCopyNeverLosesTheFile) {
  StartCounting();
  ASSERT_FALSE(MoveByCopy(FSource, FTarget));
  // The fault-free run gives the number of calls, and the loop below then fails each of them in
  // turn, one per round.
  const int calls = CallCount(TOperation::Any);
  ClearFaults();
  // Mode and time survive this move too, so ExpectMovedWhole holds again in later rounds.
  ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));  // back for the next round
  for (int nth = 1; nth <= calls; ++nth) {
    FailNthCall(TOperation::Any, nth, EIO);
    const auto error = MoveByCopy(FSource, FTarget);
    ClearFaults();
    if (error) {
      ExpectSourceWholeAndNothingLeft();
    } else {
      // A failing folder flush after the copy is in place does not undo the move.
      ExpectMovedWhole();
      ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));
    }
  }
}

TEST_F(MoveFile, AcrossRealFileSystems) {
  TFileStatus temporary;
  TFileStatus shared;
  // A StatusOf error skips the test as well, and short-circuiting keeps the device comparison from
  // using an unfilled status.
  if (StatusOf(FTo.Path(), temporary) || StatusOf("/dev/shm", shared) ||
      temporary.Device == shared.Device) {
    GTEST_SKIP() << "/dev/shm is not a file system of its own beside the temporary folder";
  }
  // The process id keeps test processes running side by side from sharing a name.
  const std::string staged = "/dev/shm/sw-move-test-" + std::to_string(getpid()) + ".mp3";
  ASSERT_FALSE(MoveFileNoReplace(FSource, staged));  // out to the other file system
  EXPECT_FALSE(FileExists(FSource));
  ASSERT_FALSE(MoveFileNoReplace(staged, FTarget));  // and back
  EXPECT_FALSE(FileExists(staged));
  ExpectMovedWhole();
}

}  // namespace
}  // namespace sorrelwright::platform
