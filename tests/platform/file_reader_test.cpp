/*
 * Checks path handling, the basic file calls and TFileReader against real files in temporary
 * folders. After Open the reader holds the first kHeadSize bytes in memory: a request wholly
 * inside them is answered from there, and one that goes past them reads the file. The tests prove
 * this by counting read calls through the fault switch, which they start only after Open. Reading
 * at or past the end is no error but gives fewer bytes or none. Calls return error codes that
 * count as true on failure, so EXPECT_FALSE stands for success.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/file_reader.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace sorrelwright::platform {
namespace {

using test::Audio;
using test::TTempFolder;
using test::WriteFileBytes;

TEST(FileServices, RefuseAPathHoldingAZeroByte) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", "x");
  // Ten bytes: "a.mp3", a zero and "tail". A system call would stop at the zero and act on a.mp3,
  // a different file from the one named.
  const std::string cut = folder / std::string("a.mp3\0tail", 10);
  TFile file;
  EXPECT_EQ(OpenForReading(cut, file), std::errc::invalid_argument);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenForReadWrite(cut, file), std::errc::invalid_argument);
  EXPECT_FALSE(FileExists(cut));
  EXPECT_EQ(ClearReadOnly(cut), std::errc::invalid_argument);
  TFileReader reader;
  EXPECT_EQ(reader.Open(cut), std::errc::invalid_argument);
  // The file under the shortened name does exist, so the refusals above come from the zero byte
  // and not from a missing file.
  EXPECT_TRUE(FileExists(folder / "a.mp3"));
}

// Paths are made absolute as the journal records them: no "." parts, no repeated slashes, and a
// ".." resolved where the system resolves it (after a link, in the link's target).
TEST(FileServices, AbsolutePathIsPlain) {
  TTempFolder folder;
  std::filesystem::create_directories(folder / "sub/deep");
  std::filesystem::create_directory_symlink(folder / "sub/deep", folder / "link");
  // The temporary folder may itself be reached through a link, so the expected paths are built
  // from its resolved name. Given a null buffer, realpath allocates the result, which is freed
  // once copied.
  char* real = ::realpath(folder.Path().c_str(), nullptr);
  const std::string base = real;
  std::free(real);
  const std::string here = std::filesystem::current_path().string();
  // Relative paths start from the working folder, which belongs to the whole process, so the old
  // one is kept and put back at the end.
  std::filesystem::current_path(folder.Path());
  // In "link/../a.mp3" the link leads to sub/deep, whose parent is sub, hence base + "/sub/a.mp3";
  // dropping "link/.." as mere text would give base + "/a.mp3". The files named need not exist:
  // none of these was created.
  const std::pair<std::string, std::string> cases[] = {{"a.mp3", base + "/a.mp3"},
                                                       {"./a.mp3", base + "/a.mp3"},
                                                       {"sub//./b.mp3", base + "/sub/b.mp3"},
                                                       {"sub/../a.mp3", base + "/a.mp3"},
                                                       {"link/../a.mp3", base + "/sub/a.mp3"},
                                                       {"sub/deep/..", base + "/sub"},
                                                       {"/x/./y//z.mp3", "/x/y/z.mp3"},
                                                       {"/", "/"}};
  // The working folder as the system gives it has its links resolved: `base`.
  for (const auto& [path, absolute] : cases) EXPECT_EQ(AbsolutePath(path), absolute) << path;
  std::filesystem::current_path(here);
}

TEST(FileServices, FileExistsOnlyForRegularFiles) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", "x");
  ASSERT_EQ(mkdir((folder / "dir.mp3").c_str(), 0755), 0);
  // The link is followed, so one that leads to a regular file counts as a file.
  ASSERT_EQ(symlink((folder / "a.mp3").c_str(), (folder / "link.mp3").c_str()), 0);
  EXPECT_TRUE(FileExists(folder / "a.mp3"));
  EXPECT_TRUE(FileExists(folder / "link.mp3"));
  EXPECT_FALSE(FileExists(folder / "dir.mp3"));
  EXPECT_FALSE(FileExists(folder / "missing.mp3"));
}

TEST(FileServices, ReadAtGivesFewerAtTheEndAndNoneAfterIt) {
  TTempFolder folder;
  WriteFileBytes(folder / "a", "0123456789");
  TFile file;
  ASSERT_FALSE(OpenForReading(folder / "a", file));
  char buffer[16];
  // Starts at a value no read here can give, so a call that fails to set it is noticed.
  std::size_t got = 99;
  // From offset 6 of a 10 byte file only 4 bytes are left, though 16 are asked for.
  EXPECT_FALSE(ReadAt(file, 6, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "6789");
  EXPECT_FALSE(ReadAt(file, 10, buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(ReadAt(file, 1000, buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
}

TEST(FileServices, ClearReadOnlyAddsTheOwnersWritePermission) {
  TTempFolder folder;
  const std::string path = folder / "a";
  WriteFileBytes(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(ClearReadOnly(path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Only the owner's bit is added, 0444 | 0200 = 0644; group and others still cannot write.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(FileServices, TruncateCutsTheFile) {
  TTempFolder folder;
  const std::string path = folder / "a";
  WriteFileBytes(path, "0123456789");
  TFile file;
  ASSERT_FALSE(OpenForReadWrite(path, file));
  EXPECT_FALSE(Truncate(file, 4));
  std::int64_t size = 0;
  EXPECT_FALSE(FileSize(file, size));
  EXPECT_EQ(size, 4);
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(test::ReadFileBytes(path), "0123");
}

TEST(TFileReader, ReadsFromTheHeadWithoutTouchingTheFile) {
  TTempFolder folder;
  // Three heads long, so there is room for reads inside the head, across its end and well beyond
  // it.
  const std::string bytes = Audio(TFileReader::kHeadSize * 3);
  WriteFileBytes(folder / "a", bytes);
  TFileReader reader;
  ASSERT_FALSE(reader.Open(folder / "a"));
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.Size(), static_cast<std::int64_t>(bytes.size()));
  test::TFaultScope faults;
  faults.StartCounting();
  std::string got;
  EXPECT_FALSE(reader.ReadAt(0, 10, got));
  EXPECT_EQ(got, bytes.substr(0, 10));
  // The last five bytes of the head: the request ends exactly where the head does and still needs
  // no read.
  EXPECT_FALSE(reader.ReadAt(TFileReader::kHeadSize - 5, 5, got));
  EXPECT_EQ(got, bytes.substr(TFileReader::kHeadSize - 5, 5));
  EXPECT_EQ(CallCount(TOperation::Read), 0);
  // Beyond the head, and across its end, the file is read.
  EXPECT_FALSE(reader.ReadAt(TFileReader::kHeadSize - 5, 10, got));
  EXPECT_EQ(got, bytes.substr(TFileReader::kHeadSize - 5, 10));
  EXPECT_FALSE(reader.ReadAt(TFileReader::kHeadSize * 2, 100, got));
  EXPECT_EQ(got, bytes.substr(TFileReader::kHeadSize * 2, 100));
  // One read for each of the two requests: the one across the end of the head is not split into
  // two.
  EXPECT_EQ(CallCount(TOperation::Read), 2);
}

TEST(TFileReader, ViewShowsTheHeadInPlaceAndReadsTheRestIntoTheBuffer) {
  TTempFolder folder;
  const std::string bytes = Audio(TFileReader::kHeadSize * 2);
  WriteFileBytes(folder / "a", bytes);
  TFileReader reader;
  ASSERT_FALSE(reader.Open(folder / "a"));
  test::TFaultScope faults;
  faults.StartCounting();
  // A marker: if it survives, the view was served from the reader's own memory without a copy.
  std::string buffer = "untouched";
  std::string_view view;
  EXPECT_FALSE(reader.View(TFileReader::kHeadSize - 5, 5, buffer, view));
  EXPECT_EQ(view, bytes.substr(TFileReader::kHeadSize - 5, 5));
  EXPECT_EQ(buffer, "untouched");
  EXPECT_EQ(CallCount(TOperation::Read), 0);
  EXPECT_FALSE(reader.View(TFileReader::kHeadSize - 5, 10, buffer, view));
  EXPECT_EQ(view, bytes.substr(TFileReader::kHeadSize - 5, 10));
  // Here the view points into the caller's buffer, so it holds only until that buffer is changed
  // or destroyed.
  EXPECT_EQ(view.data(), buffer.data());
  EXPECT_EQ(CallCount(TOperation::Read), 1);
  // Three bytes are left of the ten asked for, so the view is cut to three.
  EXPECT_FALSE(reader.View(static_cast<std::int64_t>(bytes.size()) - 3, 10, buffer, view));
  EXPECT_EQ(view, bytes.substr(bytes.size() - 3));
  // A negative offset gives an empty view and no error.
  EXPECT_FALSE(reader.View(-1, 10, buffer, view));
  EXPECT_EQ(view, "");
}

TEST(TFileReader, ReadIntoMemoryGivesFewerAtTheEnd) {
  TTempFolder folder;
  const std::string bytes = Audio(TFileReader::kHeadSize + 10);
  WriteFileBytes(folder / "a", bytes);
  TFileReader reader;
  ASSERT_FALSE(reader.Open(folder / "a"));
  char buffer[32];
  std::size_t got = 99;
  EXPECT_FALSE(reader.ReadAt(4, sizeof buffer, buffer, got));
  EXPECT_EQ(std::string(buffer, got), bytes.substr(4, sizeof buffer));
  // Six bytes remain of the 32 asked for. They lie beyond the head, which ends ten bytes before
  // the end of the file, so this result comes from the file and the one before it from memory.
  EXPECT_FALSE(
      reader.ReadAt(static_cast<std::int64_t>(bytes.size()) - 6, sizeof buffer, buffer, got));
  EXPECT_EQ(std::string(buffer, got), bytes.substr(bytes.size() - 6));
  EXPECT_FALSE(reader.ReadAt(static_cast<std::int64_t>(bytes.size()), sizeof buffer, buffer, got));
  EXPECT_EQ(got, 0u);
}

TEST(TFileReader, ReadAtGivesFewerAtTheEndAndNoneAtOrAfterIt) {
  TTempFolder folder;
  // The first file fits in the head whole; the second ends ten bytes beyond it. The rules for the
  // end thus hold both for bytes in memory and for bytes read from the file.
  for (std::size_t size : {std::size_t{10}, TFileReader::kHeadSize + 10}) {
    const std::string bytes = Audio(size);
    WriteFileBytes(folder / "a", bytes);
    TFileReader reader;
    ASSERT_FALSE(reader.Open(folder / "a"));
    // Old text in the result must be replaced, even when there is nothing to read.
    std::string got = "stale";
    EXPECT_FALSE(reader.ReadAt(static_cast<std::int64_t>(size) - 4, 10, got));
    EXPECT_EQ(got, bytes.substr(size - 4));
    got = "stale";
    EXPECT_FALSE(reader.ReadAt(static_cast<std::int64_t>(size), 10, got));
    EXPECT_EQ(got, "");
    got = "stale";
    EXPECT_FALSE(reader.ReadAt(static_cast<std::int64_t>(size) + 100, 10, got));
    EXPECT_EQ(got, "");
    EXPECT_FALSE(reader.ReadAt(-1, 10, got));
    EXPECT_EQ(got, "");
  }
}

TEST(TFileReader, RefusesFoldersAndMissingFiles) {
  TTempFolder folder;
  TFileReader reader;
  // The system lets a folder be opened for reading, so the reader has to refuse it itself.
  EXPECT_EQ(reader.Open(folder.Path()), std::errc::is_a_directory);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.Open(folder / "missing"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(reader.IsOpen());
}

TEST(TFileReader, EmptyFileOpensWithNothingToRead) {
  TTempFolder folder;
  WriteFileBytes(folder / "empty", "");
  TFileReader reader;
  ASSERT_FALSE(reader.Open(folder / "empty"));
  EXPECT_EQ(reader.Size(), 0);
  std::string got;
  EXPECT_FALSE(reader.ReadAt(0, 10, got));
  EXPECT_EQ(got, "");
}

TEST(Paths, SplitAtSlashOnly) {
  // A colon and a backslash are ordinary characters in a name here.
  EXPECT_EQ(FileNamePart("/a/b:c\\d.mp3"), "b:c\\d.mp3");
  EXPECT_EQ(FolderPart("/a/b.mp3"), "/a/");
  // A dot in a folder's name starts no extension; in a file's name the last dot does, and it stays
  // part of the result.
  EXPECT_EQ(ExtensionPart("/a.b/c"), "");
  EXPECT_EQ(ExtensionPart("/a/c.d.mp3"), ".mp3");
  EXPECT_EQ(FileNamePart("plain"), "plain");
}

}  // namespace
}  // namespace sorrelwright::platform
