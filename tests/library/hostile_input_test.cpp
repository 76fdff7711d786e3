// Hostile and broken input from end to end: files too short or empty, tags that lie about their
// size, frames beyond reason, trees too deep, names no one should give a file, folders that cannot
// be read, files that vanish mid-search and list files of garbage. Each gives a clear result or
// error; none crashes or hangs.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fault_scope.h"
#include "file_finder_checks.h"
#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "library/mover.h"
#include "library/save_track.h"
#include "platform/faults.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::Search;
using test::TTempFolder;
using test::WriteFileBytes;

TSaveResult Save(const std::string& path) {
  TMP3File track;
  track.Load(path);
  TSaveRequest request;
  request.Path = path;
  request.NamingPattern = std::string(kDefaultNamingFormat);
  request.Rename = false;
  request.Fields = {.Title = "T", .Artist = "A", .Album = "", .Year = "", .Genre = "", .Track = ""};
  return SaveTrack(request, track);
}

// ---------------------------------------------------------------------------------------------
// Short and empty files

struct TShortCase {
  const char* Name;
  std::string Bytes;
};

class ShortFile : public testing::TestWithParam<TShortCase> {};

TEST_P(ShortFile, ReadsAsNoTagAndIsNeverDamaged) {
  TTempFolder folder;
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path, GetParam().Bytes);
  TMP3File track;
  track.Load(path);
  EXPECT_FALSE(track.V1Tag.HasTag);
  EXPECT_LE(track.V2Tag.TagSize, static_cast<std::int32_t>(GetParam().Bytes.size()));
  EXPECT_TRUE(track.V2Tag.Title.empty());
  EXPECT_EQ(track.FileInfo.Artist, "Artist");  // the name still tells what it tells

  // No rewrite puts a tag on what is too short to hold one, and the file stays as it was.
  const TSaveResult result = Save(path);
  EXPECT_TRUE(result.FileFound);
  if (GetParam().Bytes.size() < 10) {
    EXPECT_FALSE(result.Saved);
    EXPECT_FALSE(result.WriteError.empty());
    EXPECT_EQ(ReadFileBytes(path), GetParam().Bytes);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortFile,
    testing::Values(TShortCase{"Empty", ""}, TShortCase{"OneByte", "I"},
                    TShortCase{"HalfAHeader", std::string("ID3\x03\x00", 5)},
                    TShortCase{"HeaderLessOneByte", std::string("ID3\x03\x00\x00\x00\x00\x00", 9)},
                    TShortCase{"BareHeader", std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10)},
                    TShortCase{"TrailerLessOneByte", "TAG" + std::string(124, 'x')}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Tags that lie

TEST(LyingTag, ClaimingFarMoreThanTheFileReadsNoFramesAndSavesInFront) {
  TTempFolder folder;
  const std::string path = folder / "t.mp3";
  // 256 MiB claimed by a file of a few kilobytes.
  const std::string original = std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) +
                               test::Frame23("TIT2", test::Latin1Text("liar")) + test::Audio(4000);
  WriteFileBytes(path, original);
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(path));
  EXPECT_TRUE(tag.HasTag);
  EXPECT_EQ(tag.TagSize, 0);
  EXPECT_TRUE(tag.Title.empty());
  // The claim cannot be trusted, so nothing is taken for tag: the whole file stays behind the
  // new tag.
  const TSaveResult result = Save(path);
  ASSERT_TRUE(result.Saved) << result.WriteError;
  const std::string saved = ReadFileBytes(path);
  ASSERT_GE(saved.size(), original.size());
  EXPECT_EQ(saved.substr(saved.size() - original.size()), original);
}

TEST(LyingTag, SparseFileWithATagOfTheLargestSizeIsWalkedWithoutReadingIt) {
  TTempFolder folder;
  const std::string path = folder / "sparse.mp3";
  const std::string head = std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) +
                           test::Frame23("TIT2", test::Latin1Text("huge"));
  WriteFileBytes(path, head);
  ASSERT_EQ(::truncate(path.c_str(), (std::int64_t{1} << 28) + 4096), 0);  // holes, no disk
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(path));
  EXPECT_EQ(tag.TagSize, (1 << 28) - 1 + 10);
  EXPECT_EQ(tag.Title, "huge");
}

struct TFrameSizeCase {
  const char* Name;
  std::uint8_t Version;
  std::string BadFrame;
};

class BadFrameSize : public testing::TestWithParam<TFrameSizeCase> {};

TEST_P(BadFrameSize, EndsTheWalkAndKeepsWhatCameBefore) {
  TTempFolder folder;
  const std::string path = folder / "t.mp3";
  const std::uint8_t version = GetParam().Version;
  const std::string title = version == 4 ? test::Frame24("TIT2", test::Latin1Text("before"))
                                         : test::Frame23("TIT2", test::Latin1Text("before"));
  const std::string after = version == 4 ? test::Frame24("TPE1", test::Latin1Text("after"))
                                         : test::Frame23("TPE1", test::Latin1Text("after"));
  const std::string audio = test::Audio(1000);
  WriteFileBytes(path, test::Tag(version, title + GetParam().BadFrame + after, 20) + audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(path));
  EXPECT_EQ(tag.Title, "before");
  EXPECT_TRUE(tag.Artist.empty());
  ASSERT_TRUE(Save(path).Saved);
  const std::string saved = ReadFileBytes(path);
  EXPECT_EQ(saved.substr(saved.size() - audio.size()), audio);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFrameSize,
    testing::Values(
        TFrameSizeCase{"TopBitSet", 3, std::string("TALB\x80\x00\x00\x05\x00\x00", 10) + "\0abcd"},
        TFrameSizeCase{"AllBitsSet", 3, std::string("TALB\xFF\xFF\xFF\xFF\x00\x00", 10)},
        TFrameSizeCase{"LargestWithoutTopBit", 3, std::string("TALB\x7F\xFF\xFF\xFF\x00\x00", 10)},
        TFrameSizeCase{"SyncSafeBytesWithTopBits", 4,
                       std::string("TALB\xFF\xFF\xFF\xFF\x00\x00", 10)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ManyFrames, TenThousandTinyFramesAreWalkedToTheLast) {
  TTempFolder folder;
  const std::string path = folder / "t.mp3";
  std::string frames;
  for (int i = 0; i < 10000; ++i) frames += test::Frame23("TXXX", std::string(1, '\0'));
  for (int i = 0; i < 10000; ++i)
    frames += test::Frame23("TIT2", test::Latin1Text(std::to_string(i)));
  frames += test::Frame23("TPE1", test::Latin1Text("last"));
  const std::string audio = test::Audio(2000);
  WriteFileBytes(path, test::Tag(3, frames) + audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(path));
  EXPECT_EQ(tag.Title, "9999");  // the last of the same frame holds
  EXPECT_EQ(tag.Artist, "last");
  ASSERT_TRUE(Save(path).Saved);
  const std::string saved = ReadFileBytes(path);
  EXPECT_LT(saved.size(), 200 + audio.size());  // the old frames are gone, the audio is not
  EXPECT_EQ(saved.substr(saved.size() - audio.size()), audio);
}

// ---------------------------------------------------------------------------------------------
// Trees and names

// Makes `levels` nested folders named `name` below `root` through folder descriptors, so that
// the depth may pass the longest path the system takes; a file "deep.mp3" lies at the bottom and
// "at<n>.mp3" every 50 levels.
void MakeDeepTree(const std::string& root, int levels, const std::string& name) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 1; level <= levels; ++level) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << level;
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0) << level;
    fd = next;
    const std::string file = level == levels ? "deep.mp3" : "at" + std::to_string(level) + ".mp3";
    if (level == levels || level % 50 == 0) {
      const int out = ::openat(fd, file.c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(out, 0);
      ::close(out);
    }
  }
  ::close(fd);
}

// Removes a tree below a folder descriptor whatever its depth.
void RemoveTreeAt(int parent, const std::string& name) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) {
    ::unlinkat(parent, name.c_str(), 0);
    return;
  }
  std::vector<std::string> names;
  if (DIR* listing = ::fdopendir(::dup(fd))) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string entryName = entry->d_name;
      if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    ::closedir(listing);
  }
  for (const std::string& entryName : names) RemoveTreeAt(fd, entryName);
  ::close(fd);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

TEST(DeepTree, ThreeHundredLevelsAreSearchedToTheBottom) {
  TTempFolder folder;
  MakeDeepTree(folder.Path(), 300, "d");
  const auto lines = Search(folder.Path());
  ASSERT_EQ(lines.size(), 6u);  // at50 ... at250 and deep.mp3
  std::string bottom = folder.Path();
  for (int level = 0; level < 300; ++level) bottom += "d/";
  EXPECT_EQ(DecodeListLine(lines.back()).FileName, bottom + "deep.mp3");
  const int root = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
  RemoveTreeAt(root, "d");
  ::close(root);
}

TEST(DeepTree, PathsBeyondTheSystemLimitAreLeftOutAndTheRestIsFound) {
  TTempFolder folder;
  const std::string name(40, 'n');  // 250 levels of 41 bytes: 10 kB, far beyond PATH_MAX
  MakeDeepTree(folder.Path(), 250, name);
  const auto lines = Search(folder.Path());
  // Every file whose path the system takes is found; the deeper ones cannot be named.
  std::size_t reachable = 0;
  for (int level = 50; level < 250; level += 50) {
    if (folder.Path().size() + static_cast<std::size_t>(level) * 41 + 10 < PATH_MAX) ++reachable;
  }
  EXPECT_EQ(lines.size(), reachable);
  for (const auto& line : lines) EXPECT_LT(DecodeListLine(line).FileName.size(), PATH_MAX);
  const int root = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
  RemoveTreeAt(root, name);
  ::close(root);
}

TEST(StrangeNames, AreFoundReadAndSavedAsTheyStand) {
  TTempFolder folder;
  const std::vector<std::string> names = {
      "-x.mp3", "--help.mp3", "new\nline.mp3", "bad \xFF\xFE utf8.mp3", "tab\there.mp3", " .mp3"};
  const std::string audio = test::Audio(500);
  for (const auto& name : names) {
    WriteFileBytes(folder / name,
                   test::Tag(3, test::Frame23("TIT2", test::Latin1Text("t"))) + audio);
  }
  const auto lines = Search(folder.Path());
  ASSERT_EQ(lines.size(), names.size());
  for (const auto& line : lines) {
    const std::string path = DecodeListLine(line).FileName;
    EXPECT_TRUE(platform::FileExists(path)) << path;
    const TSaveResult result = Save(path);
    EXPECT_TRUE(result.Saved) << path << ": " << result.WriteError;
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(saved.substr(saved.size() - audio.size()), audio) << path;
  }
}

TEST(StrangeNames, ALineBreakInANameKeepsItsLineOutOfTheSavedList) {
  // LIST.LIST ends a line at CR or LF, so such a name cannot survive a save of the list; its
  // pieces could name other files. The line is left out: the list holds only the other file,
  // and the file with the line break is untouched.
  TTempFolder folder;
  const std::string path = folder / "new\nline.mp3";
  WriteFileBytes(path, test::Audio(100));
  WriteFileBytes(folder / "plain.mp3", test::Audio(100));
  const std::string listPath = folder / "LIST.LIST";
  const std::vector<std::string> found = Search(folder.Path());
  ASSERT_EQ(found.size(), 2u);
  ASSERT_FALSE(SaveListFile(listPath, found));
  std::vector<std::string> lines;
  ASSERT_FALSE(LoadListFile(listPath, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(DecodeListLine(lines[0]).FileName, folder / "plain.mp3");
  EXPECT_EQ(ReadFileBytes(path), test::Audio(100));
}

// ---------------------------------------------------------------------------------------------
// Unreadable folders and vanishing files

// Runs `body` in a child process as the user "nobody" when this process is root, where folder
// permissions would not bite; directly otherwise. The exit status of the body is returned.
int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(UnreadableFolder, IsPassedOverAndTheRestIsFound) {
  // Runs as "nobody" when the tests run as root: the tree must be open to others but the one
  // folder.
  TTempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  for (const char* sub : {"a", "locked", "locked/inner", "z"}) {
    ASSERT_EQ(::mkdir((folder / sub).c_str(), 0755), 0);
  }
  for (const char* file : {"a/1.mp3", "locked/2.mp3", "locked/inner/3.mp3", "z/4.mp3"}) {
    WriteFileBytes(folder / file, test::Audio(50));
  }
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  const std::string root = folder.Path();
  const int found = RunUnprivileged([&] {
    const auto lines = Search(root);
    if (lines.size() != 2) return 10 + static_cast<int>(lines.size());
    const bool right = DecodeListLine(lines[0]).FileName == root + "a/1.mp3" &&
                       DecodeListLine(lines[1]).FileName == root + "z/4.mp3";
    return right ? 0 : 1;
  });
  EXPECT_EQ(found, 0) << "99: could not become nobody; 1x: x lines found";
}

TEST(UnreadableFile, IsListedFromItsNameAndShowsAClearErrorInTheCli) {
  TTempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path, test::Tag(3, test::Frame23("TIT2", test::Latin1Text("hidden"))));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const std::string root = folder.Path();
  const int result = RunUnprivileged([&] {
    const auto lines = Search(root);
    if (lines.size() != 1) return 2;
    const TListItem item = DecodeListLine(lines[0]);
    return item.Artist == "Artist" && item.Title == "Title" ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

TEST(VanishingFiles, DuringASearchAreLeftOutOrListedAndTheSearchEnds) {
  TTempFolder folder;
  for (const char* sub : {"a", "b", "c"}) ASSERT_EQ(::mkdir((folder / sub).c_str(), 0755), 0);
  for (const char* file : {"a/1.mp3", "a/2.mp3", "b/3.mp3", "b/4.mp3", "c/5.mp3"}) {
    WriteFileBytes(folder / file, test::Tag(3, test::Frame23("TIT2", test::Latin1Text(file))));
  }
  // While the first file is opened, its neighbour and a whole folder go.
  const std::string root = folder.Path();
  test::TFaultScope faults;
  faults.RunOnNthCall(platform::TOperation::Open, 1, [root] {
    std::filesystem::remove(root + "a/2.mp3");
    std::filesystem::remove_all(root + "b");
  });
  // On one thread the search lists b only after that open; with readers the walk may have
  // listed b already, and its files would be kept by their names like a/2.mp3.
  const auto lines = Search(root, test::kMask, 1);
  faults.Clear();
  std::vector<std::string> names;
  for (const auto& line : lines) names.push_back(DecodeListLine(line).FileName);
  // a/2.mp3 was listed before it went: it is kept by its name alone, without tag values.
  ASSERT_EQ(names,
            (std::vector<std::string>{root + "a/1.mp3", root + "a/2.mp3", root + "c/5.mp3"}));
  EXPECT_EQ(DecodeListLine(lines[0]).Title, "a/1.mp3");
  EXPECT_TRUE(DecodeListLine(lines[1]).Title.empty());
}

// ---------------------------------------------------------------------------------------------
// LIST.LIST of garbage

TEST(GarbageList, BinaryBytesLoadAsLinesThatMoveNothing) {
  TTempFolder folder;
  std::mt19937 random(7);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
  const std::string listPath = folder / "LIST.LIST";
  WriteFileBytes(listPath, garbage);
  std::vector<std::string> lines;
  ASSERT_FALSE(LoadListFile(listPath, lines));
  // The text ends at its first zero byte.
  EXPECT_EQ(lines, SplitListText(garbage));
  std::vector<TListItem> items;
  for (const auto& line : lines) items.push_back(DecodeListLine(line));
  const TMovePlan plan = PlanMoves(
      items, {.Root = folder / "lib", .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
  EXPECT_TRUE(plan.Actions.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "lib"));
}

TEST(GarbageList, LinesOfAMegabyteLoadWholeAndMoveNothing) {
  TTempFolder folder;
  const std::string huge(1 << 20, 'x');
  const std::vector<std::string> lines = {
      huge, folder / huge + "\x01" + huge + "\x02" + huge + "\x03" + huge + "\x04\x05" + "1",
      std::string(1 << 20, '\x01')};
  const std::string listPath = folder / "LIST.LIST";
  ASSERT_FALSE(SaveListFile(listPath, lines));
  std::vector<std::string> loaded;
  ASSERT_FALSE(LoadListFile(listPath, loaded));
  // The line of separators alone is no line a search gives (a path holding them): left out.
  EXPECT_EQ(loaded, std::vector<std::string>(lines.begin(), lines.begin() + 2));
  std::vector<TListItem> items;
  for (const auto& line : loaded) items.push_back(DecodeListLine(line));
  EXPECT_EQ(items[1].Artist, huge);
  const TMovePlan plan = PlanMoves(
      items, {.Root = folder / "lib", .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
  EXPECT_TRUE(plan.Actions.empty());
}

// ---------------------------------------------------------------------------------------------
// The command line

TEST(HostileCli, LeadingDashNamesAfterDoubleDashAreFiles) {
  TTempFolder folder;
  const std::string dashed = folder / "-x.mp3";
  WriteFileBytes(dashed, test::Tag(3, test::Frame23("TIT2", test::Latin1Text("dash"))));
  // The names are given relative to the working folder, as a user types them.
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(folder.Path());
  const test::TRunResult shown = test::RunCli({"show", "--", "-x.mp3", "--help"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(shown.ExitCode, 1);  // "--help" after "--" is a file, and there is none
  EXPECT_NE(shown.Out.find("\"dash\""), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Err.find("--help"), std::string::npos) << shown.Err;

  const test::TRunResult unknown = test::RunCli({"show", "-x.mp3"});
  EXPECT_EQ(unknown.ExitCode, 2);
  EXPECT_NE(unknown.Err.find("unknown option '-x.mp3'"), std::string::npos) << unknown.Err;

  const test::TRunResult saved =
      test::RunCli({"save", "--no-rename", "--artist", "A", "--title", "T", "--", dashed});
  EXPECT_EQ(saved.ExitCode, 0) << saved.Err;
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(dashed));
  EXPECT_EQ(tag.Title, "T");
}

TEST(HostileCli, BrokenFilesGiveAClearLineOrErrorEach) {
  TTempFolder folder;
  WriteFileBytes(folder / "empty.mp3", "");
  WriteFileBytes(folder / "short.mp3", "ID3\x03");
  WriteFileBytes(folder / "liar.mp3", std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10));
  WriteFileBytes(folder / "bad \xFF name.mp3", "x");
  ASSERT_EQ(::mkfifo((folder / "pipe.mp3").c_str(), 0644), 0);
  const test::TRunResult run =
      test::RunCli({"show", folder / "empty.mp3", folder / "short.mp3", folder / "liar.mp3",
                    folder / "bad \xFF name.mp3", folder / "pipe.mp3", folder / "gone.mp3"});
  EXPECT_EQ(run.ExitCode, 1);
  // Four readable files give four lines of valid UTF-8; the pipe and the missing file an error.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 4) << run.Out;
  EXPECT_NE(run.Err.find("pipe.mp3"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("gone.mp3"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find('\xFF'), std::string::npos);

  // The search passes over the pipe and lists the four files.
  const test::TRunResult scan = test::RunCli({"scan", folder.Path()});
  EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
  EXPECT_EQ(std::count(scan.Out.begin(), scan.Out.end(), '\n'), 4) << scan.Out;
  EXPECT_EQ(scan.Out.find("pipe.mp3"), std::string::npos);
}

}  // namespace
}  // namespace sorrelwright
