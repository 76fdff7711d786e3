#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_scope.h"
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

// Runs a search to its end and returns its lines; `jobs` as SetJobs takes it.
Lines Search(const std::string& root, const char* mask = kMask, int jobs = 0) {
  TFileFinder finder(true, mask, root);
  finder.SetJobs(jobs);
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
  test::TFaultScope faults;
  faults.FailNthCall(platform::TOperation::ListFolder, 3, EACCES);
  const Lines lines = Search(root.Path());
  faults.Clear();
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
  test::TFaultScope faults;
  faults.StartCounting();
  {
    TFileFinder finder(true, kMask, root.Path());
    EXPECT_EQ(finder.FoundCount(), 0);
    EXPECT_FALSE(finder.Done.load());
  }
  EXPECT_EQ(platform::CallCount(platform::TOperation::ListFolder), 0);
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

// The search reads the files itself (1) or hands them to readers (4): a stop acts alike.
constexpr int kJobCases[] = {1, 4};

TEST(FileFinder, AStopDuringALargeFolderFinishesItsFilesAndEntersNoOtherFolder) {
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    TTempFolder root;
    const std::string big = BuildLargeFolder(root);
    TFileFinder finder(true, kMask, root.Path());
    finder.SetJobs(jobs);
    // The stop is requested from inside the search, while it opens the first file of big.
    test::TFaultScope faults;
    faults.RunOnNthCall(platform::TOperation::Open, 1, [&finder] { finder.Terminate(); });
    finder.Start();
    finder.Wait();
    faults.Clear();
    const Lines lines = finder.Results();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBigCount));
    EXPECT_EQ(DecodeListLine(lines.front()).FileName, big + "f10000.mp3");
    EXPECT_EQ(DecodeListLine(lines.back()).FileName,
              big + "f" + std::to_string(10000 + kBigCount - 1) + ".mp3");
    EXPECT_TRUE(finder.Done.load());  // a stopped search has ended too
    EXPECT_EQ(finder.LastFolderCopy(), big);
  }
}

TEST(FileFinder, DestructionDuringALargeFolderWaitsForItAndListsNoFurtherFolder) {
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    TTempFolder root;
    BuildLargeFolder(root);
    auto finder = std::make_unique<TFileFinder>(true, kMask, root.Path());
    finder->SetJobs(jobs);
    TFileFinder* const searching = finder.get();
    std::atomic<bool> inBig{false};
    // The search holds at the first file of big until the destruction has requested the stop.
    test::TFaultScope faults;
    faults.RunOnNthCall(platform::TOperation::Open, 1, [searching, &inBig] {
      inBig.store(true);
      while (!searching->Terminated()) std::this_thread::yield();
    });
    finder->Start();
    while (!inBig.load()) std::this_thread::yield();
    finder.reset();
    // Every file of big was opened, nothing after it: the root and big were the only listings.
    EXPECT_EQ(platform::CallCount(platform::TOperation::Open), kBigCount);
    EXPECT_EQ(platform::CallCount(platform::TOperation::ListFolder), 2);
  }
}

TEST(FileFinder, PipesDevicesAndSocketsArePassedOver) {
  TTempFolder root;
  const std::string r = root.Path();
  // A pipe nobody writes into would hold an open without O_NONBLOCK, and a read of it for good.
  ASSERT_EQ(mkfifo((r + "pipe.mp3").c_str(), 0644), 0);
  ASSERT_EQ(symlink((r + "pipe.mp3").c_str(), (r + "to-pipe.mp3").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (r + "device.mp3").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (r + "zeros.mp3").c_str()), 0);  // a read would never end
  ASSERT_EQ(symlink("missing", (r + "dangling.mp3").c_str()), 0);
  WriteTagged(r + "song.mp3", "S", "s");
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    test::TFaultScope faults;
    faults.StartCounting();
    const Lines lines = Search(r, kMask, jobs);
    // The song is the only file opened; the dangling link is listed as before, unopened.
    EXPECT_EQ(platform::CallCount(platform::TOperation::Open), 1);
    faults.Clear();
    EXPECT_EQ(lines, (Lines{r + "dangling.mp3\x01\x02\x03\x04\x05", LineOf(r + "song.mp3")}));
  }
}

TEST(FileFinder, AFileReplacedByAPipeAfterTheListingIsNotWaitedFor) {
  TTempFolder root;
  const std::string path = root / "song.mp3";
  WriteTagged(path, "S", "s");
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    test::TFaultScope faults;
    faults.RunOnNthCall(platform::TOperation::Open, 1, [&path] {
      unlink(path.c_str());
      mkfifo(path.c_str(), 0644);
    });
    const Lines lines = Search(root.Path(), kMask, jobs);
    faults.Clear();
    EXPECT_EQ(lines, Lines{path + "\x01\x02\x03\x04\x05"});
    unlink(path.c_str());
    WriteTagged(path, "S", "s");
  }
}

// What happens to the file at the first call of an operation, and the line the search gives.
struct TVanishCase {
  const char* What;
  platform::TOperation Operation;
  bool KeepsTags;
};

TEST(FileFinder, AFileThatVanishesWhileItIsReadGivesTheLineOfWhatWasSeen) {
  const TVanishCase cases[] = {
      // Gone before it is opened: no tags and, no file being there, no fields from its name.
      {"removed before the open", platform::TOperation::Open, false},
      // Removed while a reader holds it open: the reader reads on from what it holds.
      {"removed while held", platform::TOperation::Read, true},
  };
  for (const auto& row : cases) {
    for (const int jobs : kJobCases) {
      SCOPED_TRACE(std::string(row.What) + ", jobs " + std::to_string(jobs));
      TTempFolder root;
      const std::string path = root / "Ash - Ember.mp3";
      WriteTagged(path, "Kestrel", "Low Tide");
      const std::string tagged = LineOf(path);
      test::TFaultScope faults;
      faults.RunOnNthCall(row.Operation, 1, [&path] { unlink(path.c_str()); });
      const Lines lines = Search(root.Path(), kMask, jobs);
      faults.Clear();
      EXPECT_EQ(lines, Lines{row.KeepsTags ? tagged : path + "\x01\x02\x03\x04\x05"});
    }
  }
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

// A seeded tree of every kind of entry a search meets: files with a version 2 tag, with only a
// trailer, with neither, empty ones, names in other letter cases, files that do not match,
// hidden and ordinary folders up to three levels deep, a folder named like a match, links.
void GenerateTree(const std::string& root, unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t below) { return random() % below; };
  const char* const extensions[] = {".mp3", ".MP3", ".Mp3", ".mp3", ".txt", ".mp3"};
  std::vector<std::pair<std::string, int>> folders = {{root, 0}};
  for (int i = 0; i < 24; ++i) {
    const auto [parent, depth] = folders[pick(folders.size())];
    if (depth == 3) continue;
    const std::string folder = parent + (pick(8) == 0 ? "." : "") + "d" + std::to_string(i) + "/";
    MakeFolder(folder);
    folders.emplace_back(folder, depth + 1);
  }
  for (int i = 0; i < 400; ++i) {
    const std::string path = folders[pick(folders.size())].first + std::to_string(pick(20)) +
                             " - Artist" + std::to_string(i) + " - Song" + extensions[pick(6)];
    switch (pick(4)) {
      case 0:
        WriteTagged(path, "Artist " + std::to_string(i), "Title " + std::to_string(pick(1000)));
        break;
      case 1:
        WriteFileBytes(path, test::Audio(200 + pick(5000)) +
                                 test::Trailer({"V1 Title", "V1 Artist", "Album", "1999", "c",
                                                static_cast<int>(pick(20)),
                                                static_cast<std::uint8_t>(pick(150))}));
        break;
      case 2:
        WriteFileBytes(path, test::Audio(pick(9000)));
        break;
      default:
        WriteFileBytes(path, "");
    }
  }
  MakeFolder(root + "Live.mp3");
  WriteTagged(root + "Live.mp3/inner.mp3", "Inner", "Song");
  ASSERT_EQ(symlink("missing", (root + "dangling.mp3").c_str()), 0);
  ASSERT_EQ(symlink(folders.back().first.c_str(), (root + "folder-link").c_str()), 0);
}

TEST(FileFinder, ReadersGiveTheLinesOfTheOneThreadWalkInItsOrder) {
  TTempFolder generated;
  GenerateTree(generated.Path(), 17);
  for (const std::string& root : {generated.Path(), std::string(SW_TEST_DATA "/")}) {
    const Lines alone = Search(root, kMask, 1);
    ASSERT_GT(alone.size(), 10u) << root;
    for (const int jobs : {2, 3, 8, 0}) {
      EXPECT_EQ(Search(root, kMask, jobs), alone) << root << ", jobs " << jobs;
    }
  }
}

// The threads of this process, from the "Threads:" line of its status.
std::size_t ThreadCount() {
  const std::string status = test::ReadFileBytes("/proc/self/status");
  const std::size_t at = status.find("\nThreads:");
  return at == std::string::npos ? 0 : std::stoul(status.substr(at + 9));
}

TEST(FileFinder, OneJobReadsOnTheSearchThreadAndMoreOnReadersOfTheirOwn) {
  TTempFolder root;
  WriteTagged(root / "a.mp3", "A", "a");
  const Lines expected = LinesOf({root / "a.mp3"});
  // A first search lets any helper thread of the process (a sanitizer's) start beforehand.
  EXPECT_EQ(Search(root.Path(), kMask, 1), expected);
  const std::size_t before = ThreadCount();
  for (const int jobs : {1, 2, 5}) {
    // A joined thread can still be counted for a moment while the system takes it down.
    for (int wait = 0; wait < 2000 && ThreadCount() != before; ++wait) ::usleep(1000);
    ASSERT_EQ(ThreadCount(), before);
    std::size_t whileReading = 0;
    test::TFaultScope faults;
    faults.RunOnNthCall(platform::TOperation::Open, 1,
                        [&whileReading] { whileReading = ThreadCount(); });
    const Lines lines = Search(root.Path(), kMask, jobs);
    faults.Clear();
    EXPECT_EQ(lines, expected);
    // One job: the search thread alone reads. More: readers of their own, which start while
    // the walk begins, so how many are up at the first open is not fixed.
    if (jobs == 1) {
      EXPECT_EQ(whileReading, before + 1);
    } else {
      EXPECT_GT(whileReading, before + 1) << jobs;
      EXPECT_LE(whileReading, before + 1 + jobs) << jobs;
    }
  }
}

TEST(FileFinder, MachineJobsAreAtLeastTwo) {
  TTempFolder root;
  EXPECT_GE(TFileFinder::MachineJobs(root.Path()), 2);
  EXPECT_GE(TFileFinder::MachineJobs(root / "missing/"), 2);
}

// Stops a search with readers after `after` lines: what it found is the one-thread walk's lines
// up to the end of some folder, and all of them.
TEST(FileFinder, AStopDuringAParallelSearchEndsAtAFolderBoundary) {
  TTempFolder root;
  GenerateTree(root.Path(), 5);
  const Lines whole = Search(root.Path(), kMask, 1);
  std::set<std::size_t> boundaries = {0, whole.size()};  // counts of lines ending a folder
  for (std::size_t i = 1; i < whole.size(); ++i) {
    const auto folderOf = [](const std::string& line) {
      const std::string path = DecodeListLine(line).FileName;
      return path.substr(0, path.rfind('/'));
    };
    if (folderOf(whole[i]) != folderOf(whole[i - 1])) boundaries.insert(i);
  }
  for (const int after : {1, 40, 150}) {
    TFileFinder finder(true, kMask, root.Path());
    finder.SetJobs(4);
    finder.Start();
    while (finder.FoundCount() < after && !finder.Done.load()) std::this_thread::yield();
    finder.Terminate();
    finder.Wait();
    const Lines lines = finder.Results();
    ASSERT_LE(lines.size(), whole.size());
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), whole.begin())) << after;
    EXPECT_GT(boundaries.count(lines.size()), 0u) << "stopped inside a folder, after " << after;
    EXPECT_TRUE(finder.Done.load());
  }
}

TEST(FileFinder, TakeLinesStreamsTheLinesInOrderAndTheBacklogBoundsThem) {
  TTempFolder root;
  GenerateTree(root.Path(), 9);
  const Lines whole = Search(root.Path(), kMask, 1);
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    TFileFinder finder(true, kMask, root.Path());
    finder.SetJobs(jobs);
    finder.SetBacklog(3);
    finder.Start();
    Lines streamed, batch;
    std::size_t largest = 0;
    for (bool more = true; more;) {
      batch.clear();
      more = finder.TakeLines(batch, 2, std::chrono::milliseconds(50));
      largest = std::max(largest, batch.size());
      streamed.insert(streamed.end(), batch.begin(), batch.end());
    }
    finder.Wait();
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(finder.FoundCount(), 0);
    // The search thread stops adding at three lines; readers finish the entries under way.
    if (jobs == 1) {
      EXPECT_LE(largest, 3u);
    }
  }
}

TEST(FileFinder, TakeLinesEndsAtOnceForASearchStoppedBeforeItsStart) {
  TTempFolder root;
  WriteTagged(root / "a.mp3", "A", "a");
  TFileFinder finder(true, kMask, root.Path());
  finder.Terminate();
  finder.Start();
  Lines lines;
  while (finder.TakeLines(lines, 1, std::chrono::milliseconds(50))) {
  }
  EXPECT_TRUE(lines.empty());
}

// Split at their separators, these paths would name other files; a line break would cut the
// line in two. The search keeps their lines (the window shows them), but no text of lines, and
// so no LIST.LIST, ever holds one.
TEST(FileFinder, PathsHoldingSeparatorBytesAreFoundButNeverWrittenOut) {
  TTempFolder root;
  const std::string r = root.Path();
  const Lines hostile = {"notes\x01live.mp3",
                         "a\x02"
                         "b.mp3",
                         "c\x03.mp3",
                         "\x04"
                         "d.mp3",
                         "e\x05"
                         "7.mp3",
                         "f\rg.mp3",
                         "h\ni.mp3",
                         "j\x01\x02\x03\x04\x05.mp3"};
  for (const auto& name : hostile) WriteTagged(r + name, "Host", "Ile");
  WriteFileBytes(r + "notes", "text");
  WriteTagged(r + "plain.mp3", "Plain", "Song");
  for (const int jobs : kJobCases) {
    SCOPED_TRACE(jobs);
    TFileFinder finder(true, kMask, r);
    finder.SetJobs(jobs);
    finder.Start();
    finder.Wait();
    const Lines lines = finder.Results();
    EXPECT_EQ(lines.size(), hostile.size() + 1);
    const std::string plain = LineOf(r + "plain.mp3");
    EXPECT_EQ(finder.FoundText(), plain + "\r\n");
    EXPECT_EQ(JoinListLines(lines), plain + "\r\n");
    const std::string list = r + "LIST.LIST";
    ASSERT_FALSE(SaveListFile(list, lines));
    Lines loaded;
    ASSERT_FALSE(LoadListFile(list, loaded));
    EXPECT_EQ(loaded, Lines{plain});
  }
}

}  // namespace
}  // namespace sorrelwright
