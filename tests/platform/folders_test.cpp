#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/folders.h"

namespace sorrelwright::platform {
namespace {

using test::TTempFolder;
using test::WriteFileBytes;

// Keeps the order of the listing, so comparing the result checks sorting as well as content.
std::vector<std::string> Names(const std::vector<TFolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.Name);
  return names;
}

// The reference points into the caller's vector and lasts only until that vector changes. An
// absent name throws, which fails the test instead of comparing against an invented entry.
const TFolderEntry& Find(const std::vector<TFolderEntry>& entries, const std::string& name) {
  for (const auto& entry : entries) {
    if (entry.Name == name) return entry;
  }
  throw std::runtime_error("no entry " + name);
}

TEST(ListFolder, SortsByNameIgnoringAsciiCaseWithoutDotEntries) {
  TTempFolder folder;
  // Made out of order on purpose, and the folder must tell case apart or "A.mp3" and "a.MP3" would
  // be one file. Those two tie once case is ignored, so bytes decide: 'A' (0x41) before 'a'
  // (0x61). "c10" precedes "c2" because '1' is below '2'; digits are not read as numbers.
  for (const char* name :
       {"b.mp3", "A.mp3", "a.MP3", "_x", "Zed", "\xC3\xA9t\xC3\xA9", "c10", "c2"}) {
    WriteFileBytes(folder / name, "");
  }
  std::vector<TFolderEntry> entries;
  ASSERT_FALSE(ListFolder(folder.Path(), entries));
  // "_" (0x5F) sorts before letters once they are lower-cased; bytes of 128 and up come last.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"_x", "A.mp3", "a.MP3", "b.mp3", "c10", "c2",
                                                      "Zed", "\xC3\xA9t\xC3\xA9"}));
}

TEST(ListFolder, TellsKindsLinksAndFolderDevices) {
  TTempFolder folder;
  WriteFileBytes(folder / "file", "x");
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
  // A relative link target is resolved from the folder holding the link, so "sub" means the folder
  // beside it, whatever the working directory.
  ASSERT_EQ(symlink("sub", (folder / "to-sub").c_str()), 0);
  ASSERT_EQ(symlink("file", (folder / "to-file").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);
  std::vector<TFolderEntry> entries;
  ASSERT_FALSE(ListFolder(folder.Path(), entries));
  struct stat info {};
  // A plain subfolder lies on its parent's device, so the parent's number is the one expected for
  // "sub".
  ASSERT_EQ(stat(folder.Path().c_str(), &info), 0);

  EXPECT_EQ(Find(entries, "file").Kind, TEntryKind::File);
  EXPECT_FALSE(Find(entries, "file").IsLink);
  EXPECT_EQ(Find(entries, "sub").Kind, TEntryKind::Folder);
  EXPECT_EQ(Find(entries, "sub").Device, info.st_dev);
  EXPECT_EQ(Find(entries, "pipe").Kind, TEntryKind::Other);
  EXPECT_EQ(Find(entries, "to-sub").Kind, TEntryKind::Folder);
  EXPECT_TRUE(Find(entries, "to-sub").IsLink);
  EXPECT_EQ(Find(entries, "to-file").Kind, TEntryKind::File);
  EXPECT_TRUE(Find(entries, "to-file").IsLink);
  // A link is described by what it leads to, so one leading nowhere has no file or folder kind,
  // yet is still marked as a link.
  EXPECT_EQ(Find(entries, "dangling").Kind, TEntryKind::Missing);
  EXPECT_TRUE(Find(entries, "dangling").IsLink);
}

TEST(ListFolder, ReportsMissingFoldersAndInjectedFailures) {
  TTempFolder folder;
  // The stale entry shows that a failing call empties the vector too; starting with an empty one
  // would prove nothing.
  std::vector<TFolderEntry> entries = {{"stale", TEntryKind::File, false, 0}};
  EXPECT_EQ(ListFolder(folder / "missing/", entries), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(entries.empty());
  WriteFileBytes(folder / "file", "");
  EXPECT_EQ(ListFolder(folder / "file", entries), std::errc::not_a_directory);
  // The explicit length keeps the zero byte in the string. A C call would stop there and look up
  // "a" instead, so such a path has to be refused.
  EXPECT_EQ(ListFolder(std::string("a\0b", 3), entries), std::errc::invalid_argument);

  test::TFaultScope faults;
  faults.FailNthCall(TOperation::ListFolder, 1, EACCES);
  EXPECT_EQ(ListFolder(folder.Path(), entries), std::errc::permission_denied);
  // Only the first call was set to fail, so this one lists the folder for real and supplies the
  // names compared below.
  EXPECT_FALSE(ListFolder(folder.Path(), entries));
  faults.Clear();
  EXPECT_EQ(Names(entries), std::vector<std::string>{"file"});
}

struct TMaskCase {
  const char* Name;
  const char* Mask;
  bool Matches;
};

class MaskMatch : public testing::TestWithParam<TMaskCase> {};

TEST_P(MaskMatch, IgnoresAsciiCase) {
  EXPECT_EQ(MatchesMask(GetParam().Name, GetParam().Mask), GetParam().Matches)
      << GetParam().Name << " against " << GetParam().Mask;
}

// The mask must cover the whole name. "a.mp3.mp3" matches only if the star can reach past the
// first ".mp3", and "abcbc" likewise needs "*bc" to settle on the last "bc". A "?" takes exactly
// one character, so "a*?c" refuses "ac" and "*?*.mp3" refuses ".mp3". "*.*" demands a real dot, so
// "ab" fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskMatch,
    testing::Values(TMaskCase{"a.mp3", "*.mp3", true}, TMaskCase{"A.MP3", "*.mp3", true},
                    TMaskCase{"x.Mp3", "*.mp3", true}, TMaskCase{".mp3", "*.mp3", true},
                    TMaskCase{"a.mp3.mp3", "*.mp3", true}, TMaskCase{"a.mp3x", "*.mp3", false},
                    TMaskCase{"a.mp", "*.mp3", false}, TMaskCase{"amp3", "*.mp3", false},
                    TMaskCase{"a.mp3 ", "*.mp3", false}, TMaskCase{"", "*", true},
                    TMaskCase{"ab", "a?", true}, TMaskCase{"a", "a?", false},
                    TMaskCase{"\xC3\xA9.MP3", "*.mp3", true}, TMaskCase{"abcbc", "*bc", true},
                    TMaskCase{"a.b", "*.*", true}, TMaskCase{"ab", "*.*", false},
                    TMaskCase{"axbyc", "a*b*c", true}, TMaskCase{"acb", "a*b*c", false},
                    TMaskCase{"abcc", "a*b*c", true}, TMaskCase{"abc", "a*?c", true},
                    TMaskCase{"ac", "a*?c", false}, TMaskCase{"A.mp3", "a.MP3", true},
                    TMaskCase{"a.mp3", "?.mp3", true}, TMaskCase{"ab.mp3", "?.mp3", false},
                    TMaskCase{"ab", "abc", false}, TMaskCase{"abc", "ab", false},
                    TMaskCase{"song.mp3 cover.jpg", "*.mp3", false},
                    TMaskCase{"x.mp3", "*?*.mp3", true}, TMaskCase{".mp3", "*?*.mp3", false}));

TEST(NameBefore, IsATotalOrderIgnoringAsciiCaseFirst) {
  EXPECT_TRUE(NameBefore("a", "B"));
  EXPECT_TRUE(NameBefore("B", "c"));
  EXPECT_TRUE(NameBefore("A", "a"));  // equal but for case: by bytes
  EXPECT_FALSE(NameBefore("a", "A"));
  // By raw bytes "ABC" would come first; with case ignored, "ab" is a prefix of "abc" and the
  // shorter name wins.
  EXPECT_TRUE(NameBefore("ab", "ABC"));
  EXPECT_FALSE(NameBefore("x", "x"));
}

// The "/srv/my\040music" row carries two optional fields before the lone "-", the others none, so
// the file system type has to be found from the dash and not by a fixed position.
const char kMountTable[] =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw\n"
    "28 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
    "40 28 8:1 / /boot/efi rw,relatime - vfat /dev/sda1 rw\n"
    "41 28 8:3 / /srv/my\\040music rw,relatime shared:5 master:1 - xfs /dev/sda3 rw\n"
    "42 28 8:3 /sub /home/bound rw,relatime - xfs /dev/sda3 rw\n"
    "43 28 8:2 /var /var rw,relatime - ext4 /dev/sda2 rw\n"
    "44 28 8:17 / /media/stick rw,relatime - vfat /dev/sdb1 rw\n"
    "45 28 0:50 / /mnt/share rw,relatime - nfs4 server:/share rw\n"
    "46 28 11:0 / /mnt/cd ro,relatime - iso9660 /dev/sr0 ro\n"
    "47 28 7:0 / /snap/core/1 ro,relatime - squashfs /dev/loop0 ro\n"
    "48 28 0:40 / /tmp rw,relatime - tmpfs tmpfs rw\n"
    "49 28 8:4 / /data rw,relatime - ext4 /dev/sda4 rw\n"
    "50 28 8:5 / /etc/hostname rw,relatime - ext4 /dev/sda5 rw\n"
    "51 28 8:6 / /a/old rw,relatime - ext4 /dev/sda6 rw\n"
    "52 28 8:7 / /a/old rw,relatime - btrfs /dev/sda7 rw\n"
    "garbage line\n";

// Covers minors 16 to 31 of major 8: 8:17 counts as removable, while 8:1 to 8:7 stay fixed.
bool RemovableOnlySdb(unsigned major, unsigned minor) {
  return major == 8 && minor >= 16 && minor < 32;
}
// Paths arrive with their closing slash, so the name compared needs one too; without it the 8:5
// row would be kept.
bool FolderUnlessHostname(const std::string& path) {
  return path != "/etc/hostname/";
}

TEST(MountTable, ParsesFieldsAndEscapes) {
  const auto mounts = ParseMountInfo(kMountTable);
  // Stops the test on a wrong count, since the lines below index into the vector.
  ASSERT_EQ(mounts.size(), 16u);  // the garbage line is passed over
  EXPECT_EQ(mounts[4].MountPoint, "/srv/my music");
  EXPECT_EQ(mounts[5].Root, "/sub");
  EXPECT_EQ(mounts[4].FileSystem, "xfs");
  EXPECT_EQ(mounts[4].Major, 8u);
  EXPECT_EQ(mounts[4].Minor, 3u);
}

// "/a/old" stands last in the table but second in the result, so the order comes from the paths
// and not from the rows.
TEST(MountTable, SelectsRootFirstThenFixedLocalDevicesOnceInPathOrder) {
  const auto roots =
      SelectFixedRoots(ParseMountInfo(kMountTable), RemovableOnlySdb, FolderUnlessHostname);
  // /var shares the device of "/"; /home/bound shows only a part of the device mounted whole at
  // /srv/my music; /a/old shows its later mount.
  EXPECT_EQ(roots,
            (std::vector<std::string>{"/", "/a/old/", "/boot/efi/", "/data/", "/srv/my music/"}));
}

TEST(MountTable, RootIsSearchedEvenWithoutATable) {
  EXPECT_EQ(SelectFixedRoots({}, RemovableOnlySdb, FolderUnlessHostname),
            std::vector<std::string>{"/"});
}

TEST(MountTable, ThisSystemGivesRootFirstAndFoldersOnly) {
  const auto roots = FixedDriveRoots();
  // Calling front() on an empty vector is undefined, so the test must stop here.
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), "/");
  for (const auto& root : roots) {
    EXPECT_EQ(root.back(), '/') << root;
    dev_t device = 0;
    EXPECT_FALSE(FolderDevice(root, device)) << root;
    // Searching backwards from position 0 can only match at the very start, so a result of 0 would
    // mean the root begins with "/proc".
    EXPECT_NE(root.rfind("/proc", 0), 0u) << root;
    EXPECT_NE(root.rfind("/sys", 0), 0u) << root;
  }
}

TEST(FolderDevice, RefusesFilesAndMissingPaths) {
  TTempFolder folder;
  WriteFileBytes(folder / "file", "");
  dev_t device = 0;
  EXPECT_FALSE(FolderDevice(folder.Path(), device));
  // The path exists, so this refusal is about its kind, unlike the missing path below.
  EXPECT_EQ(FolderDevice(folder / "file", device), std::errc::not_a_directory);
  EXPECT_EQ(FolderDevice(folder / "missing", device), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace sorrelwright::platform
