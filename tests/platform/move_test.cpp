#include "platform/move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "fault_scope.h"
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
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, FSource.c_str(), times, 0), 0);
  }

  void ExpectMovedWhole() {
    EXPECT_FALSE(FileExists(FSource));
    EXPECT_EQ(ReadFileBytes(FTarget), FBytes);
    TFileStatus status;
    ASSERT_FALSE(StatusOf(FTarget, status));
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
  test::TFaultScope FFaults;
};

TEST_F(MoveFile, RenamesWithinOneFileSystem) {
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
  FFaults.FailNthCall(TOperation::Rename, 1, EXDEV);
  ASSERT_FALSE(MoveFileNoReplace(FSource, FTarget));
  ExpectMovedWhole();
}

TEST_F(MoveFile, CopyNeverReplacesAFileAtTheTarget) {
  WriteFileBytes(FTarget, "other");
  FFaults.FailNthCall(TOperation::Rename, 1, EXDEV);
  EXPECT_EQ(MoveFileNoReplace(FSource, FTarget), std::errc::file_exists);
  EXPECT_EQ(ReadFileBytes(FTarget), "other");
  EXPECT_EQ(ReadFileBytes(FSource), FBytes);
  EXPECT_EQ(Entries(FTo.Path()), std::vector<std::string>{"song.mp3"});
}

struct TCopyFault {
  TOperation Operation;
  int Nth;
};

class MoveByCopyFault : public MoveFile, public testing::WithParamInterface<TCopyFault> {};

// Every step of the copying move failing leaves the original whole and no temporary file.
TEST_P(MoveByCopyFault, LeavesTheOriginalWhole) {
  FFaults.FailNthCall(GetParam().Operation, GetParam().Nth, EIO);
  EXPECT_EQ(MoveByCopy(FSource, FTarget), std::errc::io_error);
  FFaults.Clear();
  ExpectSourceWholeAndNothingLeft();
}

// The steps in order: the target folder, the source and its status, the unnamed copy, its owner,
// the extended attributes, the permission bits, the bytes, the time, the flush, the link into
// place, the removal of the source.
INSTANTIATE_TEST_SUITE_P(
    Steps, MoveByCopyFault,
    testing::Values(TCopyFault{TOperation::Open, 1}, TCopyFault{TOperation::Open, 2},
                    TCopyFault{TOperation::Stat, 1}, TCopyFault{TOperation::CreateUnnamed, 1},
                    TCopyFault{TOperation::Chown, 1}, TCopyFault{TOperation::Attributes, 1},
                    TCopyFault{TOperation::Chmod, 1}, TCopyFault{TOperation::CopyData, 1},
                    TCopyFault{TOperation::Chmod, 2}, TCopyFault{TOperation::Sync, 1},
                    TCopyFault{TOperation::Link, 1}, TCopyFault{TOperation::Remove, 1}));

// On a file system that makes files without a name and on one that cannot (where the copy has a
// hidden name until it is complete), a failure at any call leaves the file whole in one place.
TEST_F(MoveFile, SteppingThroughEveryCallOfTheCopyNeverLosesTheFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed);
    const auto arm = [&] {
      if (!unnamed) FFaults.FailCallsOnPaths(TOperation::CreateUnnamed, "/", EOPNOTSUPP);
    };
    arm();
    FFaults.StartCounting();
    ASSERT_FALSE(MoveByCopy(FSource, FTarget));
    const int calls = CallCount(TOperation::Any);
    EXPECT_EQ(CallCount(TOperation::Open), unnamed ? 3 : 4);  // the hidden name is opened
    FFaults.Clear();
    ExpectMovedWhole();
    ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));  // back for the next round
    for (int nth = 1; nth <= calls; ++nth) {
      arm();
      FFaults.FailNthCall(TOperation::Any, nth, EIO);
      const auto error = MoveByCopy(FSource, FTarget);
      FFaults.Clear();
      if (error) {
        ExpectSourceWholeAndNothingLeft();
      } else {
        // A failing folder flush after the copy is in place does not undo the move.
        ExpectMovedWhole();
        ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));
      }
    }
  }
}

// The copy keeps what a save keeps of a file: owner and group, the permission bits but setuid.
TEST_F(MoveFile, CopyKeepsTheOwnerAndDropsSetuid) {
  const bool owners = ::geteuid() == 0;
  if (owners) {
    ASSERT_EQ(::chown(FSource.c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(chmod(FSource.c_str(), 04750), 0);  // after the owner, which clears it
  FFaults.FailNthCall(TOperation::Rename, 1, EXDEV);
  ASSERT_FALSE(MoveFileNoReplace(FSource, FTarget));
  TFileStatus status;
  ASSERT_FALSE(StatusOf(FTarget, status));
  EXPECT_EQ(status.Mode & 07777, 0750u);
  if (owners) {
    EXPECT_EQ(status.Owner, 1234u);
    EXPECT_EQ(status.Group, 5678u);
  }
}

// True when the folder's file system makes files without a name (O_TMPFILE).
bool HasUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A child process runs the copying move and is killed (it ends at once) just before its nth
// platform call; whatever the instant, the file is whole at its old place, its new place or both.
TEST_F(MoveFile, KillAtEveryStepOfTheCopyLeavesTheFileWholeSomewhere) {
  FFaults.StartCounting();
  ASSERT_FALSE(MoveByCopy(FSource, FTarget));
  const int calls = CallCount(TOperation::Any);
  FFaults.Clear();
  ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));
  const bool unnamed = HasUnnamedFiles(FTo.Path());
  constexpr int kKilled = 77;
  std::vector<int> statuses;
  for (int nth = 1; nth <= calls + 1; ++nth) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FFaults.RunOnNthCall(TOperation::Any, nth, [] { ::_exit(kKilled); });
      ::_exit(MoveByCopy(FSource, FTarget) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    statuses.push_back(WEXITSTATUS(status));
    const bool atSource = FileExists(FSource);
    const bool atTarget = FileExists(FTarget);
    ASSERT_TRUE(atSource || atTarget) << "killed before call " << nth << ": the file is lost";
    if (atSource) {
      EXPECT_EQ(ReadFileBytes(FSource), FBytes) << "call " << nth;
    }
    if (atTarget) {
      EXPECT_EQ(ReadFileBytes(FTarget), FBytes) << "call " << nth;
    }
    if (unnamed) {
      const auto expected =
          atTarget ? std::vector<std::string>{"song.mp3"} : std::vector<std::string>{};
      EXPECT_EQ(Entries(FTo.Path()), expected) << "killed before call " << nth;
    }
    if (atSource && atTarget) {
      ASSERT_FALSE(RemoveFile(FTarget));
    }
    if (!atSource) {
      ASSERT_FALSE(MoveFileNoReplace(FTarget, FSource));
    }
  }
  // Every call was reached: the last child ran to its end, every other one was killed.
  EXPECT_EQ(statuses.back(), 0);
  statuses.pop_back();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), kKilled),
            static_cast<std::ptrdiff_t>(statuses.size()));
}

TEST_F(MoveFile, CopyKeepsExtendedAttributes) {
  const std::string value = "kept across file systems";
  if (::setxattr(FSource.c_str(), "user.sorrelwright.note", value.data(), value.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder's file system holds no extended attributes";
  }
  ASSERT_FALSE(MoveByCopy(FSource, FTarget));
  ExpectMovedWhole();
  std::string read(64, '\0');
  const ssize_t got =
      ::getxattr(FTarget.c_str(), "user.sorrelwright.note", read.data(), read.size());
  ASSERT_GE(got, 0);
  read.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(read, value);
}

TEST_F(MoveFile, CopyRefusesALinkAndLeavesIt) {
  const std::string link = FFrom / "link.mp3";
  ASSERT_EQ(::symlink(FSource.c_str(), link.c_str()), 0);
  EXPECT_EQ(MoveByCopy(link, FTo / "link.mp3"), std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ExpectSourceWholeAndNothingLeft();
}

TEST_F(MoveFile, AcrossRealFileSystems) {
  TFileStatus temporary;
  TFileStatus shared;
  if (StatusOf(FTo.Path(), temporary) || StatusOf("/dev/shm", shared) ||
      temporary.Device == shared.Device) {
    GTEST_SKIP() << "/dev/shm is not a file system of its own beside the temporary folder";
  }
  const std::string staged = "/dev/shm/sw-move-test-" + std::to_string(getpid()) + ".mp3";
  ASSERT_FALSE(MoveFileNoReplace(FSource, staged));  // out to the other file system
  EXPECT_FALSE(FileExists(FSource));
  ASSERT_FALSE(MoveFileNoReplace(staged, FTarget));  // and back
  EXPECT_FALSE(FileExists(staged));
  ExpectMovedWhole();
}

// ---- moving beneath a root

// A root holding a folder, a file, and links that lead out of it to a folder beside the root.
class RootedMove : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Root() + "/real");
    std::filesystem::create_directories(Outside());
    WriteFileBytes(Root() + "/file", "a file, not a folder");
    std::filesystem::create_directory_symlink(Outside(), Root() + "/away");
    std::filesystem::create_directory_symlink(Outside(), Root() + "/real/away");
    std::filesystem::create_directory_symlink("../real", Root() + "/real/back");
    WriteFileBytes(FSource, "audio");
  }

  std::string Root() const { return FFolder / "root"; }
  std::string Outside() const { return FFolder / "outside"; }

  TTempFolder FFolder;
  std::string FSource = FFolder / "song.mp3";
  test::TFaultScope FFaults;
};

struct TBlockedCase {
  const char* Folder;
  std::errc Error;
};

class RootedMoveBlocked : public RootedMove, public testing::WithParamInterface<TBlockedCase> {};

TEST_P(RootedMoveBlocked, NeverLeavesTheRoot) {
  TRootedMover mover(Root());
  std::vector<std::string> created;
  EXPECT_EQ(mover.MoveInto(FSource, GetParam().Folder, "song.mp3", created), GetParam().Error);
  EXPECT_EQ(ReadFileBytes(FSource), "audio");
  EXPECT_TRUE(std::filesystem::is_empty(Outside()));
  EXPECT_TRUE(created.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RootedMoveBlocked,
    testing::Values(TBlockedCase{"away", std::errc::too_many_symbolic_link_levels},
                    TBlockedCase{"away/new", std::errc::too_many_symbolic_link_levels},
                    TBlockedCase{"real/away", std::errc::too_many_symbolic_link_levels},
                    TBlockedCase{"real/back", std::errc::too_many_symbolic_link_levels},
                    TBlockedCase{"file/new", std::errc::not_a_directory},
                    TBlockedCase{"..", std::errc::invalid_argument},
                    TBlockedCase{"real/../..", std::errc::invalid_argument}));

TEST_F(RootedMove, MakesMissingFoldersAndSaysWhichItMade) {
  TRootedMover mover(Root());
  std::vector<std::string> created;
  ASSERT_FALSE(mover.MoveInto(FSource, "real//Ash/Cinders/", "song.mp3", created));
  EXPECT_EQ(created, (std::vector<std::string>{"real/Ash", "real/Ash/Cinders"}));
  EXPECT_EQ(ReadFileBytes(Root() + "/real/Ash/Cinders/song.mp3"), "audio");
  EXPECT_FALSE(FileExists(FSource));
}

TEST_F(RootedMove, RemovesOnlyTheEmptyFoldersItMade) {
  TRootedMover mover(Root());
  std::vector<std::string> created;
  ASSERT_FALSE(mover.MakeFolders("real/Ash/Cinders", created));
  ASSERT_FALSE(mover.MakeFolders("real/Birch", created));
  WriteFileBytes(Root() + "/real/Birch/kept.mp3", "kept");
  mover.RemoveEmptyFolders(created);
  EXPECT_FALSE(std::filesystem::exists(Root() + "/real/Ash"));
  EXPECT_EQ(ReadFileBytes(Root() + "/real/Birch/kept.mp3"), "kept");
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/real"));
}

// A link put in place of a folder while the folders are being made (after the one-call open
// found the folder missing) is met by the step-by-step walk, which refuses it too.
TEST_F(RootedMove, LinkSwappedInWhileFoldersAreMadeIsRefused) {
  FFaults.RunOnNthCall(TOperation::MakeFolder, 1, [this] {
    std::filesystem::create_directory_symlink(Outside(), Root() + "/real/Ash");
  });
  TRootedMover mover(Root());
  std::vector<std::string> created;
  EXPECT_EQ(mover.MoveInto(FSource, "real/Ash/Cinders", "song.mp3", created),
            std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(std::filesystem::is_empty(Outside()));
  EXPECT_EQ(ReadFileBytes(FSource), "audio");
}

// A folder beside the one made last is made from their common parent, which the mover keeps
// open: a link in its place is still refused, and a parent taken away meanwhile, or moved out of
// the root, is made again beneath the root.
TEST_F(RootedMove, FoldersBesideTheLastAreMadeFromTheParentKept) {
  enum class TBefore { Nothing, LinkInPlace, ParentRemoved, ParentMovedOut };
  struct TCase {
    TBefore Before;
    std::errc Error;
    std::vector<std::string> Created;
  };
  const TCase cases[] = {
      {TBefore::Nothing, std::errc(), {"real/Ash/Two"}},
      {TBefore::LinkInPlace, std::errc::too_many_symbolic_link_levels, {}},
      {TBefore::ParentRemoved, std::errc(), {"real/Ash", "real/Ash/Two"}},
      {TBefore::ParentMovedOut, std::errc(), {"real/Ash", "real/Ash/Two"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Before));
    std::filesystem::remove_all(Root() + "/real/Ash");
    WriteFileBytes(FSource, "audio");
    TRootedMover mover(Root());
    std::vector<std::string> created;
    ASSERT_FALSE(mover.MakeFolders("real/Ash/One", created));
    if (c.Before == TBefore::LinkInPlace) {
      std::filesystem::create_directory_symlink(Outside(), Root() + "/real/Ash/Two");
    } else if (c.Before == TBefore::ParentRemoved) {
      std::filesystem::remove_all(Root() + "/real/Ash");
    } else if (c.Before == TBefore::ParentMovedOut) {
      std::filesystem::rename(Root() + "/real/Ash", Outside() + "/Ash");
    }
    created.clear();
    EXPECT_EQ(mover.MoveInto(FSource, "real/Ash/Two", "song.mp3", created), c.Error);
    EXPECT_EQ(created, c.Created);
    EXPECT_FALSE(std::filesystem::exists(Outside() + "/Ash/Two"));
    std::filesystem::remove_all(Outside() + "/Ash");
    EXPECT_TRUE(std::filesystem::is_empty(Outside()));
    if (c.Error == std::errc()) {
      EXPECT_EQ(ReadFileBytes(Root() + "/real/Ash/Two/song.mp3"), "audio");
    } else {
      EXPECT_EQ(ReadFileBytes(FSource), "audio");
    }
  }
}

TEST_F(RootedMove, MissingRootIsMade) {
  TRootedMover mover(Root() + "/new/lib");
  std::vector<std::string> created;
  ASSERT_FALSE(mover.MoveInto(FSource, "Ash", "song.mp3", created));
  EXPECT_EQ(ReadFileBytes(Root() + "/new/lib/Ash/song.mp3"), "audio");
}

}  // namespace
}  // namespace sorrelwright::platform
