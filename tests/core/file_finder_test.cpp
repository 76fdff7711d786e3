#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/faults.h"

namespace sorrelwright {
namespace {

using test::Frame23;
using test::Latin1Text;
using test::TTempFolder;
using test::WriteFileBytes;
using Lines = std::vector<std::string>;

constexpr const char* kMask = "*.mp3";

// A file with a version 2.3 tag naming artist and title, and some audio.
void WriteTagged(const std::string& path, const std::string& artist, const std::string& title) {
  const std::string frames =
      Frame23("TPE1", Latin1Text(artist)) + Frame23("TIT2", Latin1Text(title)) +
      Frame23("TALB", Latin1Text("Shoreline")) + Frame23("TRCK", Latin1Text("3"));
  WriteFileBytes(path, test::Tag(3, frames, 64) + test::Audio(500));
}

void MakeFolder(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// The line a freshly loaded track model gives for the path: what the finder must produce.
std::string LineOf(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return EncodeListLine(path, track);
}

Lines LinesOf(const Lines& paths) {
  Lines lines;
  for (const auto& path : paths) lines.push_back(LineOf(path));
  return lines;
}

Lines FileNames(const Lines& lines) {
  Lines names;
  for (const auto& line : lines) names.push_back(DecodeListLine(line).FileName);
  return names;
}

// Runs a search to its end and returns its lines.
Lines Search(const std::string& root, const char* mask = kMask) {
  TFileFinder finder(true, mask, root);
  finder.Start();
  finder.Wait();
  EXPECT_TRUE(finder.Done.load());
  return finder.Results();
}

TEST(FileFinder, WalksDepthFirstWithFilesBeforeSubFoldersInNameOrder) {
  TTempFolder root;
  const std::string r = root.Path();
  WriteTagged(r + "b.mp3", "Kestrel", "Low Tide");
  WriteTagged(r + "A.MP3", "Ash", "Upper");
  WriteTagged(r + "c.Mp3", "Cedar", "Mixed");
  WriteFileBytes(r + "cover.jpg", "jpeg");
  WriteFileBytes(r + "notes.mp3.txt", "text");
  MakeFolder(r + "y");
  WriteTagged(r + "y/y1.mp3", "Y", "One");
  MakeFolder(r + "X");
  WriteTagged(r + "X/x1.mp3", "X", "One");
  MakeFolder(r + "X/Z");
  WriteTagged(r + "X/Z/z1.mp3", "Z", "One");
  WriteTagged(r + "X/x2.mp3", "X", "Two");

  const Lines lines = Search(r);
  const Lines expected = {r + "A.MP3",    r + "b.mp3",      r + "c.Mp3",   r + "X/x1.mp3",
                          r + "X/x2.mp3", r + "X/Z/z1.mp3", r + "y/y1.mp3"};
  EXPECT_EQ(FileNames(lines), expected);
  EXPECT_EQ(lines, LinesOf(expected));
  EXPECT_EQ(lines[1], r + "b.mp3\x01Kestrel\x02Low Tide\x03Shoreline\x04\x05"
                          "3");
}

TEST(FileFinder, ReportsCountTextAndLastFolderOfTheResult) {
  TTempFolder root;
  MakeFolder(root / "sub");
  WriteTagged(root / "a.mp3", "A", "a");
  WriteTagged(root / "sub/b.mp3", "B", "b");
  TFileFinder finder(true, kMask, root.Path());
  EXPECT_FALSE(finder.Done.load());
  EXPECT_EQ(finder.LastFolderCopy(), "");
  EXPECT_EQ(finder.Roots(), Lines{root.Path()});
  finder.Start();
  finder.Wait();
  EXPECT_TRUE(finder.Done.load());
  EXPECT_TRUE(finder.Terminated());  // the finished thread requests its own stop
  EXPECT_EQ(finder.FoundCount(), 2);
  EXPECT_EQ(finder.FoundText(), JoinListLines(finder.Results()));
  EXPECT_EQ(finder.LastFolderCopy(), root / "sub/");
}

TEST(FileFinder, TakeResultsMovesTheLinesOut) {
  TTempFolder root;
  WriteTagged(root / "a.mp3", "A", "a");
  WriteTagged(root / "b.mp3", "B", "b");
  TFileFinder finder(true, kMask, root.Path());
  finder.Start();
  finder.Wait();
  const Lines copy = finder.Results();
  EXPECT_EQ(finder.TakeResults(), copy);
  EXPECT_EQ(copy, LinesOf({root / "a.mp3", root / "b.mp3"}));
  EXPECT_EQ(finder.FoundCount(), 0);
  EXPECT_EQ(finder.TakeResults(), Lines{});
}

TEST(FileFinder, ListsHiddenFilesButSkipsHiddenFoldersAndLinksToFolders) {
  TTempFolder root;
  const std::string r = root.Path();
  WriteTagged(r + ".quiet.mp3", "Q", "q");
  MakeFolder(r + ".hidden");
  WriteTagged(r + ".hidden/h.mp3", "H", "h");
  MakeFolder(r + "real");
  WriteTagged(r + "real/r.mp3", "R", "r");
  ASSERT_EQ(symlink("real", (r + "link").c_str()), 0);
  ASSERT_EQ(symlink("real/r.mp3", (r + "linked.mp3").c_str()), 0);
  ASSERT_EQ(symlink(".", (r + "loop").c_str()), 0);  // would never end if followed

  EXPECT_EQ(FileNames(Search(r)), (Lines{r + ".quiet.mp3", r + "linked.mp3", r + "real/r.mp3"}));
}

TEST(FileFinder, AFolderNamedLikeAMatchIsListedEmptyAndSearched) {
  TTempFolder root;
  MakeFolder(root / "Live.mp3");
  WriteTagged(root / "Live.mp3/inner.mp3", "I", "i");
  const Lines lines = Search(root.Path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], root / "Live.mp3\x01\x02\x03\x04\x05");
  EXPECT_EQ(DecodeListLine(lines[1]).FileName, root / "Live.mp3/inner.mp3");
}

TEST(FileFinder, AFileThatCannotBeReadIsListedFromItsName) {
  TTempFolder root;
  WriteFileBytes(root / "Ash - Ember.mp3", "");
  const Lines lines = Search(root.Path());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], LineOf(root / "Ash - Ember.mp3"));
  EXPECT_EQ(DecodeListLine(lines[0]).Genre, "");
  EXPECT_EQ(DecodeListLine(lines[0]).Track, "");
}

TEST(FileFinder, NothingOfOneFileReachesTheLineOfTheNext) {
  // Each entry gives the line a fresh track model gives, whatever came before it: a folder and a
  // dangling link named like a match, which give no name fields, come after files that do.
  TTempFolder root;
  const std::string r = root.Path();
  WriteFileBytes(r + "01 - Ash - Ember.mp3",
                 test::Tag(3, Frame23("TIT2", Latin1Text("Glow")) +
                                  Frame23("COMM", std::string("\0engd\0a long comment text"))) +
                     test::Trailer({"V1 Title", "V1 Artist", "V1 Album", "1999", "c", 5, 17}));
  WriteFileBytes(r + "b - Cinder.mp3", test::Audio(300));
  MakeFolder(r + "c.mp3");
  ASSERT_EQ(symlink("missing", (r + "d.mp3").c_str()), 0);
  WriteTagged(r + "e.mp3", "Flint", "Spark");
  WriteFileBytes(r + "f.mp3", test::Trailer({"Only V1", "", "", "", "", 0, 255}));
  const Lines paths = {r + "01 - Ash - Ember.mp3",
                       r + "b - Cinder.mp3",
                       r + "c.mp3",
                       r + "d.mp3",
                       r + "e.mp3",
                       r + "f.mp3"};
  const Lines lines = Search(r);
  EXPECT_EQ(lines, LinesOf(paths));
  EXPECT_EQ(lines[2], r + "c.mp3\x01\x02\x03\x04\x05");
  EXPECT_EQ(lines[3], r + "d.mp3\x01\x02\x03\x04\x05");
  EXPECT_EQ(DecodeListLine(lines[5]).Title, "Only V1");
  EXPECT_EQ(DecodeListLine(lines[5]).Artist, "");
}

TEST(FileFinder, FoldersThatCannotBeListedArePassedOver) {
  TTempFolder root;
  for (const char* name : {"a", "b", "c"}) {
    MakeFolder(root / name);
    WriteTagged(root / name + "/" + name + ".mp3", name, name);
  }
  MakeFolder(root / "b/deeper");
  WriteTagged(root / "b/deeper/d.mp3", "d", "d");
  // Listings in order: the root (1), a (2), b (3), c (4). The listing of b fails: neither its
  // files nor its sub-folders are searched.
  platform::FailNthCall(platform::TOperation::ListFolder, 3, EACCES);
  const Lines lines = Search(root.Path());
  platform::ClearFaults();
  EXPECT_EQ(FileNames(lines), (Lines{root / "a/a.mp3", root / "c/c.mp3"}));
}

TEST(FileFinder, UnreadableFoldersArePassedOver) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, where folder permissions do not bite; the injected "
                    "listing failure above covers the same path";
  }
  TTempFolder root;
  MakeFolder(root / "closed");
  WriteTagged(root / "closed/x.mp3", "x", "x");
  WriteTagged(root / "open.mp3", "o", "o");
  ASSERT_EQ(chmod((root / "closed").c_str(), 0), 0);
  EXPECT_EQ(FileNames(Search(root.Path())), Lines{root / "open.mp3"});
}

TEST(FileFinder, FoldersOnAnotherFileSystemAreNotDescended) {
  // /dev/shm is on most systems a file system of its own inside /dev, and writable.
  struct stat devInfo {
  }, shmInfo{};
  if (stat("/dev", &devInfo) != 0 || stat("/dev/shm", &shmInfo) != 0 ||
      devInfo.st_dev == shmInfo.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "/dev/shm is no writable mount of its own here";
  }
  const std::string name = "sw-probe-" + std::to_string(getpid()) + ".mp3";
  const std::string probe = "/dev/shm/" + name;
  WriteFileBytes(probe, "");
  EXPECT_EQ(FileNames(Search("/dev/shm/", name.c_str())), Lines{probe});  // it is there
  EXPECT_TRUE(Search("/dev/", name.c_str()).empty());                     // but not from /dev
  unlink(probe.c_str());
}

TEST(FileFinder, AnEmptySearchEndsDoneWithNothing) {
  TTempFolder root;
  MakeFolder(root / "empty");
  WriteFileBytes(root / "empty/readme.txt", "no music");
  TFileFinder finder(true, kMask, root.Path());
  finder.Start();
  finder.Wait();
  EXPECT_TRUE(finder.Done.load());
  EXPECT_EQ(finder.FoundCount(), 0);
  EXPECT_EQ(finder.FoundText(), "");
  EXPECT_EQ(finder.LastFolderCopy(), "");
}

TEST(FileFinder, AMissingRootGivesNothing) {
  TTempFolder root;
  EXPECT_TRUE(Search(root / "missing/").empty());
  WriteTagged(root / "file.mp3", "f", "f");
  EXPECT_TRUE(Search(root / "file.mp3").empty());  // a root that is a file is no folder
}

TEST(FileFinder, WithoutAStartFolderSearchesTheFixedDrives) {
  const TFileFinder finder(true, kMask, "");
  ASSERT_FALSE(finder.Roots().empty());
  EXPECT_EQ(finder.Roots().front(), "/");
}

TEST(FileFinder, ANeverStartedFinderIsDestroyedWithoutSearching) {
  TTempFolder root;
  WriteTagged(root / "a.mp3", "A", "a");
  platform::StartCounting();
  {
    TFileFinder finder(true, kMask, root.Path());
    EXPECT_EQ(finder.FoundCount(), 0);
    EXPECT_FALSE(finder.Done.load());
  }
  EXPECT_EQ(platform::CallCount(platform::TOperation::ListFolder), 0);
  platform::ClearFaults();
}

TEST(FileFinder, AStopBeforeTheStartSearchesNothing) {
  TTempFolder root;
  WriteTagged(root / "a.mp3", "A", "a");
  TFileFinder finder(true, kMask, root.Path());
  finder.Terminate();
  finder.Start();
  finder.Wait();
  EXPECT_FALSE(finder.Done.load());
  EXPECT_EQ(finder.FoundCount(), 0);
}

// A tree whose first folder holds many files: root/big (kBigCount files, and big/deeper with one
// more), then root/next with one file. The root holds no file, so the first file opened is the
// first of big.
constexpr int kBigCount = 1000;

std::string BuildLargeFolder(const TTempFolder& root) {
  const std::string big = root / "big/";
  MakeFolder(big);
  for (int i = 0; i < kBigCount; ++i) {
    const std::string path = big + "f" + std::to_string(10000 + i) + ".mp3";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    close(fd);
  }
  MakeFolder(big + "deeper");
  WriteFileBytes(big + "deeper/d.mp3", "");
  MakeFolder(root / "next");
  WriteFileBytes(root / "next/n.mp3", "");
  return big;
}

TEST(FileFinder, AStopDuringALargeFolderFinishesItsFilesAndEntersNoOtherFolder) {
  TTempFolder root;
  const std::string big = BuildLargeFolder(root);
  TFileFinder finder(true, kMask, root.Path());
  // The stop is requested from inside the search, while it opens the first file of big.
  platform::RunOnNthCall(platform::TOperation::Open, 1, [&finder] { finder.Terminate(); });
  finder.Start();
  finder.Wait();
  platform::ClearFaults();
  const Lines lines = finder.Results();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBigCount));
  EXPECT_EQ(DecodeListLine(lines.front()).FileName, big + "f10000.mp3");
  EXPECT_EQ(DecodeListLine(lines.back()).FileName,
            big + "f" + std::to_string(10000 + kBigCount - 1) + ".mp3");
  EXPECT_TRUE(finder.Done.load());  // a stopped search has ended too
  EXPECT_EQ(finder.LastFolderCopy(), big);
}

TEST(FileFinder, DestructionDuringALargeFolderWaitsForItAndListsNoFurtherFolder) {
  TTempFolder root;
  BuildLargeFolder(root);
  auto finder = std::make_unique<TFileFinder>(true, kMask, root.Path());
  TFileFinder* const searching = finder.get();
  std::atomic<bool> inBig{false};
  // The search holds at the first file of big until the destruction has requested the stop.
  platform::RunOnNthCall(platform::TOperation::Open, 1, [searching, &inBig] {
    inBig.store(true);
    while (!searching->Terminated()) std::this_thread::yield();
  });
  finder->Start();
  while (!inBig.load()) std::this_thread::yield();
  finder.reset();
  // Every file of big was opened, nothing after it: the root and big were the only listings.
  EXPECT_EQ(platform::CallCount(platform::TOperation::Open), kBigCount);
  EXPECT_EQ(platform::CallCount(platform::TOperation::ListFolder), 2);
  platform::ClearFaults();
}

TEST(FileFinder, ANamedPipeNamedLikeAMatchDoesNotHoldTheSearch) {
  TTempFolder root;
  ASSERT_EQ(mkfifo((root / "pipe.mp3").c_str(), 0644), 0);
  WriteTagged(root / "song.mp3", "S", "s");
  const Lines lines = Search(root.Path());
  EXPECT_EQ(FileNames(lines), (Lines{root / "pipe.mp3", root / "song.mp3"}));
  EXPECT_EQ(lines[0], LineOf(root / "pipe.mp3"));
}

TEST(FileFinder, ReadersSeeWholeEntriesWhileTheSearchRuns) {
  TTempFolder root;
  const std::string big = BuildLargeFolder(root);
  TFileFinder finder(true, kMask, root.Path());
  finder.Start();
  while (!finder.Done.load()) {
    // The count first: once it is above 0, the folder is set for good.
    const int count = finder.FoundCount();
    const std::string folder = finder.LastFolderCopy();
    if (count > 0) {
      ASSERT_FALSE(folder.empty());
      EXPECT_EQ(folder.back(), '/');
    }
  }
  finder.Wait();
  EXPECT_EQ(finder.FoundCount(), kBigCount + 2);
  EXPECT_EQ(finder.LastFolderCopy(), root / "next/");
}

}  // namespace
}  // namespace sorrelwright
