// A new file that has its name only once it is complete: on a file system that makes files
// without a name and on one that cannot, it is named without replacing anything or put in place
// of a file, and a file never put in place leaves nothing behind.
#include "platform/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using platform::TNewFile;
using test::EntriesIn;
using test::ReadFileBytes;
using test::WriteFileBytes;

struct TFileSystemCase {
  const char* Name;
  bool Unnamed;
};

class NewFile : public testing::TestWithParam<TFileSystemCase> {
 protected:
  void SetUp() override {
    if (!GetParam().Unnamed) {
      FFaults.FailCallsOnPaths(platform::TOperation::CreateUnnamed, "/", EOPNOTSUPP);
    }
  }

  // A new file in the folder holding `bytes`.
  void Fill(TNewFile& file, const std::string& bytes) {
    ASSERT_FALSE(file.Create(FFolder.Path(), 0640));
    ASSERT_FALSE(platform::WriteAll(file.File(), bytes.data(), bytes.size()));
  }

  test::TTempFolder FFolder;
  test::TFaultScope FFaults;
};

TEST_P(NewFile, IsNamedWhenFreeAndNeverOverAnotherFile) {
  WriteFileBytes(FFolder / "taken", "someone's");
  {
    TNewFile file;
    Fill(file, "new");
    EXPECT_EQ(file.LinkNoReplace(FFolder / "taken"), std::errc::file_exists);
    EXPECT_FALSE(file.LinkNoReplace(FFolder / "free"));
  }
  const auto entries = EntriesIn(FFolder.Path());
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(ReadFileBytes(FFolder / "taken"), "someone's");
  EXPECT_EQ(ReadFileBytes(FFolder / "free"), "new");
  EXPECT_EQ(test::ModeOf(FFolder / "free") & 0700, 0600u);  // the umask may take the group's
}

TEST_P(NewFile, TakesTheOldFilesPlaceLeavingItsOtherLinks) {
  WriteFileBytes(FFolder / "file", "old");
  ASSERT_EQ(::link((FFolder / "file").c_str(), (FFolder / "link").c_str()), 0);
  {
    TNewFile file;
    Fill(file, "new");
    EXPECT_FALSE(file.ReplaceAt(FFolder / "file"));
  }
  EXPECT_EQ(ReadFileBytes(FFolder / "file"), "new");
  EXPECT_EQ(ReadFileBytes(FFolder / "link"), "old");
  EXPECT_EQ(EntriesIn(FFolder.Path()).size(), 2u);
}

TEST_P(NewFile, FailedLastCheckReplacesNothing) {
  WriteFileBytes(FFolder / "file", "old");
  {
    TNewFile file;
    Fill(file, "new");
    const auto refused = std::make_error_code(std::errc::interrupted);
    EXPECT_EQ(file.ReplaceAt(FFolder / "file", [&] { return refused; }), refused);
  }
  EXPECT_EQ(ReadFileBytes(FFolder / "file"), "old");
  EXPECT_EQ(EntriesIn(FFolder.Path()).size(), 1u);
}

TEST_P(NewFile, FileNeverPutInPlaceLeavesNothing) {
  {
    TNewFile file;
    Fill(file, "half");
    EXPECT_EQ(EntriesIn(FFolder.Path()).size(), GetParam().Unnamed ? 0u : 1u);
  }
  EXPECT_TRUE(EntriesIn(FFolder.Path()).empty());
}

// Both ways of putting the file in place flush it and then its folder, once each.
TEST_P(NewFile, FlushesTheFileAndThenItsFolder) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    WriteFileBytes(FFolder / "old", "old");
    TNewFile file;
    Fill(file, "new");
    FFaults.StartCounting();
    ASSERT_FALSE(replace ? file.ReplaceAt(FFolder / "old") : file.LinkNoReplace(FFolder / "new"));
    EXPECT_EQ(platform::CallCount(platform::TOperation::Sync), 2);
    ::unlink((FFolder / "new").c_str());
  }
}

// A folder moved away and another put at its path between the making and the naming: the file
// goes into neither, and nothing is left in either.
TEST_P(NewFile, RefusesAFolderSwappedBeforeItIsNamed) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    test::TTempFolder parent;
    const std::string folder = parent / "music";
    const std::string away = parent / "away";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFileBytes(folder + "/song.mp3", "old");
    {
      TNewFile file;
      ASSERT_FALSE(file.Create(folder + "/", 0600));
      ASSERT_FALSE(platform::WriteAll(file.File(), "new", 3));
      ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      WriteFileBytes(folder + "/song.mp3", "another program's");
      const std::string path = folder + "/song.mp3";
      EXPECT_EQ(replace ? file.ReplaceAt(path) : file.LinkNoReplace(folder + "/free.mp3"),
                std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(EntriesIn(folder),
              (std::map<std::string, std::string>{{"song.mp3", "another program's"}}));
    EXPECT_EQ(EntriesIn(away), (std::map<std::string, std::string>{{"song.mp3", "old"}}));
  }
}

// Made in an open folder, the file is named there, wherever the folder has been moved meanwhile;
// the file and then the folder are flushed, once each.
TEST_P(NewFile, MadeInAnOpenFolderIsNamedThereAndFlushed) {
  test::TTempFolder parent;
  const std::string folder = parent / "music";
  const std::string away = parent / "away";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  platform::TFile open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(open.IsOpen());
  {
    TNewFile file;
    ASSERT_FALSE(file.CreateIn(open, folder, 0600));
    ASSERT_FALSE(platform::WriteAll(file.File(), "new", 3));
    ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
    FFaults.StartCounting();
    EXPECT_FALSE(file.LinkNoReplace("song.mp3"));
    EXPECT_EQ(platform::CallCount(platform::TOperation::Sync), 2);
  }
  EXPECT_EQ(EntriesIn(away), (std::map<std::string, std::string>{{"song.mp3", "new"}}));
}

// What the old file has goes to the new one, but setuid; a folder's default attributes do not.
TEST_P(NewFile, KeepsTheOldFilesOwnerAttributesAndModeButSetuid) {
  WriteFileBytes(FFolder / "old", "old");
  const bool owners = ::geteuid() == 0;
  if (owners) {
    ASSERT_EQ(::chown((FFolder / "old").c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(::chmod((FFolder / "old").c_str(), 06750), 0);  // after the owner, which clears it
  const bool attributes = ::setxattr((FFolder / "old").c_str(), "user.note", "kept", 4, 0) == 0;
  platform::TFile old(::open((FFolder / "old").c_str(), O_RDONLY | O_CLOEXEC));
  platform::TFileStatus status;
  ASSERT_FALSE(platform::StatusOf(old, status));
  {
    TNewFile file;
    Fill(file, "new");
    ASSERT_FALSE(file.KeepMetadataOf(old, status));
    ASSERT_FALSE(file.LinkNoReplace(FFolder / "new"));
  }
  struct stat info {};
  ASSERT_EQ(::stat((FFolder / "new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 02750u);
  if (owners) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
  if (attributes) {
    char value[8] = {};
    EXPECT_EQ(::getxattr((FFolder / "new").c_str(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
}

// A hidden name says which process made it: one whose process is gone is a stray, which the next
// save, move or undo in the folder removes; a live process's, or one of another form, stays.
TEST(HiddenNames, OnlyStraysOfProcessesGoneAreRemoved) {
  test::TTempFolder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string name = platform::NewHiddenName();
    WriteFileBytes(folder / name, "the kill left it");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string own = platform::NewHiddenName();
  EXPECT_FALSE(platform::IsStrayHiddenName(own));
  const std::string reused = std::string(platform::kHiddenNamePrefix) + std::to_string(::getpid()) +
                             "-1-00000000.tmp";  // another start
  EXPECT_TRUE(platform::IsStrayHiddenName(reused));
  const std::string older = std::string(platform::kHiddenNamePrefix) + "0123456789abcdef.tmp";
  EXPECT_FALSE(platform::IsStrayHiddenName(older));
  for (const std::string& name : {own, older, std::string("song.mp3")}) {
    WriteFileBytes(folder / name, "kept");
  }
  ASSERT_EQ(EntriesIn(folder.Path()).size(), 4u);
  platform::RemoveStrayTemporaries(folder.Path());
  const auto entries = EntriesIn(folder.Path());
  EXPECT_EQ(entries.size(), 3u);
  for (const std::string& name : {own, older, std::string("song.mp3")}) {
    EXPECT_EQ(ReadFileBytes(folder / name), "kept") << name;
  }
}

TEST(CreateHidden, NeverFollowsOrReplacesWhatIsThere) {
  test::TTempFolder folder;
  WriteFileBytes(folder / "target", "keep");
  ASSERT_EQ(::symlink("target", (folder / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (folder / "dangling").c_str()), 0);
  for (const char* name : {"target", "link", "dangling"}) {
    platform::TFile file;
    EXPECT_EQ(platform::CreateHidden(folder / name, 0600, file), std::errc::file_exists) << name;
  }
  EXPECT_EQ(ReadFileBytes(folder / "target"), "keep");
  EXPECT_EQ(EntriesIn(folder.Path()).size(), 3u);  // no "nowhere" made through the link
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NewFile,
                         testing::Values(TFileSystemCase{"UnnamedFiles", true},
                                         TFileSystemCase{"HiddenNames", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sorrelwright
