// What a search finds and the lines it gives: the order of the walk, what it passes over, and
// files that change or go while it runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fault_scope.h"
#include "file_finder_checks.h"
#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/faults.h"

namespace sorrelwright {
namespace {

using test::FileNames;
using test::Frame23;
using test::kJobCases;
using test::kMask;
using test::Latin1Text;
using test::LineOf;
using test::Lines;
using test::LinesOf;
using test::MakeFolder;
using test::Search;
using test::TTempFolder;
using test::WriteFileBytes;
using test::WriteTagged;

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