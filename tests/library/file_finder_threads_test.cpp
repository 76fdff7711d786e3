// The search on its own thread and its readers: stops and destruction at any moment, the lines
// the readers give, the threads they take, and lines streamed while the search runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_scope.h"
#include "file_finder_checks.h"
#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/faults.h"

namespace sorrelwright {
namespace {

using test::FileNames;
using test::kJobCases;
using test::kMask;
using test::LineOf;
using test::Lines;
using test::LinesOf;
using test::MakeFolder;
using test::Search;
using test::TTempFolder;
using test::WriteFileBytes;
using test::WriteTagged;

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
  // A folder of many more files than the readers are handed at once.
  TTempFolder large;
  BuildLargeFolder(large);
  for (const std::string& root : {generated.Path(), std::string(SW_TEST_DATA "/"), large.Path()}) {
    const Lines alone = Search(root, kMask, 1);
    ASSERT_GT(alone.size(), 10u) << root;
    for (const int jobs : {2, 3, 8, 0}) {
      EXPECT_EQ(Search(root, kMask, jobs), alone) << root << ", jobs " << jobs;
    }
  }
}

// While one reader is held at the first file, the others read on, but only so far ahead of it:
// the lines waiting behind it are bounded. Once it goes on, every line comes in walk order.
TEST(FileFinder, AReaderHeldAtTheFirstFileKeepsTheOthersWithinABound) {
  TTempFolder root;
  constexpr int kFiles = 6000;
  for (int i = 0; i < kFiles; ++i)
    WriteFileBytes(root / ("f" + std::to_string(10000 + i) + ".mp3"), "");
  const Lines alone = Search(root.Path(), kMask, 1);
  ASSERT_EQ(alone.size(), static_cast<std::size_t>(kFiles));
  int opened = 0;  // by the other readers while the first was held, the held one's own included
  test::TFaultScope faults;
  faults.RunOnNthCall(platform::TOperation::Open, 1, [&opened] {
    // Held until the others have stopped: no open for 300 ms.
    for (int seen = -1; seen != opened;) {
      seen = opened;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      opened = platform::CallCount(platform::TOperation::Open);
    }
  });
  const Lines lines = Search(root.Path(), kMask, 4);
  faults.Clear();
  EXPECT_EQ(lines, alone);
  // The others went on, but stopped well short of the end: the held reader's own run aside,
  // nothing else held them.
  EXPECT_GT(opened, 1);
  EXPECT_LT(opened, kFiles / 2);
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

}  // namespace
}  // namespace sorrelwright
