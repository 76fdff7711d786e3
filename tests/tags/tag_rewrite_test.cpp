// Rewriting a file with a fresh tag: what ends up on the disk, and what the file keeps.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "rewrite_checks.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::ReadFileBytes;
using test::Tag;
using test::TagHeader;
using test::WriteFileBytes;

// Saves a tag into small files built in memory and checks the bytes on the disk and what surrounds
// them. Most tests go through a fixture helper that writes the old contents, calls WriteTag and
// expects BuildTag's bytes followed by the part that must survive. The others prepare modes,
// owners, links, locks or neighbouring files themselves, then look at the result with stat or
// lstat. Counting the folder's entries shows whether a temporary file was left behind. The rewrite
// puts a new file in the old one's place, which is why these properties need checking at all.
struct stat StatOf(const std::string& path, bool followLinks = true) {
  struct stat info {};
  const int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  EXPECT_EQ(result, 0) << path;
  return info;
}

TID3v2 SampleTag() {
  TID3v2 tag;
  tag.SetTitle("Song");
  tag.SetArtist("Band");
  tag.SetTrack(3);
  tag.SetComment("Hi");
  return tag;
}

// Each test gets a folder and a tag of its own, so it may change FTag's fields before it calls a
// helper.
class TagRewrite : public testing::Test {
 protected:
  // Writes `before` to a file, rewrites it with the sample tag and expects the tag followed by
  // `rest`.
  // Rewrites the file at FPath and expects the tag followed by `rest`, among `entries` entries
  // of the folder, the same as before.
  void ExpectRewriteBeside(const std::string& rest, std::size_t entries) {
    // Counting before the save as well proves the caller's number, so an equal count afterwards
    // means that nothing was added or lost.
    ASSERT_EQ(test::EntriesIn(FFolder.Path()).size(), entries);
    std::error_code error;
    ASSERT_TRUE(FTag.WriteTag(FPath, &error)) << error.message();
    EXPECT_EQ(ReadFileBytes(FPath), FTag.BuildTag() + rest);
    EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), entries);
  }
  // Replaces whatever FPath held and expects it to be the folder's sole entry, so tests with
  // neighbouring files use ExpectRewriteBeside instead.
  void ExpectRewrite(const std::string& before, const std::string& rest) {
    WriteFileBytes(FPath, before);
    std::error_code error;
    ASSERT_TRUE(FTag.WriteTag(FPath, &error)) << error.message();
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFileBytes(FPath), FTag.BuildTag() + rest);
    EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);  // no temporary file left
  }

  test::TTempFolder FFolder;
  // Built from FFolder, which must therefore stay declared above it: members are initialised in
  // the order of their declaration.
  std::string FPath = FFolder / "track.mp3";
  TID3v2 FTag = SampleTag();
};

TEST_F(TagRewrite, FileWithoutTagGetsTheTagInFrontOfEverything) {
  const std::string audio = Audio(5000);
  ExpectRewrite(audio, audio);
}

TEST_F(TagRewrite, OldTagOfAnyVersionIsSkippedByItsSize) {
  const std::string audio = Audio(3000);
  const std::string v23 = Tag(3, Frame23("TIT2", Latin1Text("Old")) + Frame23("APIC", "xyz"), 64);
  const std::string v24 = Tag(4, Frame24("TIT2", Latin1Text("Old")), 20);
  const std::string v22 = Tag(2, Frame22("TT2", Latin1Text("Old")), 5);
  for (const std::string& old : {v23, v24, v22}) ExpectRewrite(old + audio, audio);
}

TEST_F(TagRewrite, FooterOfAVersion24TagIsSkippedToo) {
  const std::string audio = Audio(2000);
  const std::string body = Frame24("TIT2", Latin1Text("Footer title"));
  // A footer repeats the ten header bytes with "3DI" in place of "ID3", hence the substr(3). The
  // rewrite has to skip 10 bytes of header, the body and 10 more bytes of footer.
  const std::string footer =
      "3DI" + TagHeader(4, 0x10, static_cast<std::uint32_t>(body.size())).substr(3);
  ExpectRewrite(TagHeader(4, 0x10, static_cast<std::uint32_t>(body.size())) + body + footer + audio,
                audio);
}

TEST_F(TagRewrite, FooterFlagOnATagEndingAtTheFileEndSkipsJustTheTag) {
  // The footer the flag announces would lie beyond the file: only the tag itself goes.
  ExpectRewrite(Tag(4, Frame24("TIT2", Latin1Text("x")), 0, 0x10) + "tail!", "tail!");
  // Here the tag fills the file and nothing is left to keep; in the case above, the five bytes
  // behind it are too few for a ten-byte footer and must be kept.
  ExpectRewrite(Tag(4, Frame24("TIT2", Latin1Text("x")), 0, 0x10), "");
}

TEST_F(TagRewrite, FooterFlagOfOtherVersionsIsNotAFooter) {
  const std::string audio = Audio(100);
  ExpectRewrite(Tag(3, Frame23("TIT2", Latin1Text("x")), 0, 0x10) + audio, audio);
}

TEST_F(TagRewrite, OldTagClaimingMoreThanTheFileSkipsNothing) {
  // The header claims 100000 bytes in a file of far fewer. Its size cannot be believed, so the old
  // header and frame stay behind the new tag as if they were audio.
  const std::string old = TagHeader(3, 0, 100000) + Frame23("TIT2", Latin1Text("Old")) + Audio(50);
  ExpectRewrite(old, old);
}

TEST_F(TagRewrite, OldTagEndingAtTheFileEndLeavesTheNewTagAlone) {
  ExpectRewrite(Tag(3, Frame23("TIT2", Latin1Text("Old")), 30), "");
}

TEST_F(TagRewrite, Id3v1TrailerAtTheEndIsKept) {
  test::TTrailerFields fields;
  fields.Title = "v1 title";
  fields.Track = 4;
  const std::string rest = Audio(4000) + test::Trailer(fields);
  ExpectRewrite(Tag(3, Frame23("TIT2", Latin1Text("Old"))) + rest, rest);
}

TEST_F(TagRewrite, EmptyFieldsGiveTheTenByteHeaderAlone) {
  FTag = TID3v2();
  const std::string audio = Audio(700);
  ExpectRewrite(Tag(3, Frame23("TIT2", Latin1Text("Old"))) + audio, audio);
  // Empty fields produce no frames, so the file is 10 + 700 = 710 bytes long.
  EXPECT_EQ(ReadFileBytes(FPath).size(), 10 + audio.size());
}

TEST_F(TagRewrite, FileOfExactlyTenBytesIsRewritten) {
  // Ten bytes, the length of a tag header, is the shortest file a rewrite accepts; the next test
  // has four bytes and is refused.
  ExpectRewrite("0123456789", "0123456789");
}

TEST_F(TagRewrite, FileShorterThanTenBytesIsRefusedUnchanged) {
  WriteFileBytes(FPath, "ID3\x03");
  std::error_code error;
  EXPECT_FALSE(FTag.WriteTag(FPath, &error));
  EXPECT_TRUE(error);
  EXPECT_EQ(ReadFileBytes(FPath), "ID3\x03");
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);
}

TEST_F(TagRewrite, MissingFileAndFolderAreRefused) {
  std::error_code error;
  EXPECT_FALSE(FTag.WriteTag(FFolder / "absent.mp3", &error));
  // The error code is reused from call to call, so each refusal has to set its own cause.
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(FTag.WriteTag(FFolder.Path(), &error));
  EXPECT_EQ(error, std::errc::is_a_directory);
  EXPECT_FALSE(FTag.WriteTag(FFolder / "absent.mp3"));  // the cause is optional
}

TEST_F(TagRewrite, FieldsOfTheObjectStayAsTheyWere) {
  // Values unlike those of the tag being written, which has version 3, so that a save storing its
  // own results in the object would show.
  FTag.HasTag = true;
  FTag.Version = 2;
  FTag.TagSize = 99;
  ExpectRewrite(Audio(100), Audio(100));
  EXPECT_TRUE(FTag.HasTag);
  EXPECT_EQ(FTag.Version, 2);
  EXPECT_EQ(FTag.TagSize, 99);
  EXPECT_EQ(FTag.Title, "Song");
}

TEST_F(TagRewrite, PermissionBitsAreKeptExactlyButSetuid) {
  const std::pair<mode_t, mode_t> cases[] = {
      {0600, 0600},
      {0640, 0640},
      {0604, 0604},
      {0755, 0755},
      {0666, 0666},
      {0444, 0444},    // a read-only file stays read-only: the new file needs no
                       // write bit
      {0400, 0400},    // nor read by others
      {02644, 02644},  // setgid is kept
      {01644, 01644},
      {04755, 0755},  // a rewritten file is no program of its owner's
  };
  // Removing the file first gives each round a new one: the mode left by the round before, 0444
  // for instance, could keep WriteFileBytes from opening it.
  for (const auto& [before, after] : cases) {
    ::unlink(FPath.c_str());
    WriteFileBytes(FPath, Audio(300));
    // chmod is not subject to the umask, so the file gets exactly the bits in the table.
    ASSERT_EQ(::chmod(FPath.c_str(), before), 0);
    ASSERT_TRUE(FTag.WriteTag(FPath)) << std::oct << before;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // 04755 has to come back as 0755, but 02644 as itself.
    EXPECT_EQ(StatOf(FPath).st_mode & 07777, after) << std::oct << before;
    EXPECT_EQ(ReadFileBytes(FPath), FTag.BuildTag() + Audio(300));
  }
}

TEST_F(TagRewrite, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  WriteFileBytes(FPath, Audio(300));
  // Plain numbers do, since no account with these ids has to exist.
  ASSERT_EQ(::chown(FPath.c_str(), 4242, 4343), 0);
  ASSERT_TRUE(FTag.WriteTag(FPath));
  EXPECT_EQ(StatOf(FPath).st_uid, 4242u);
  EXPECT_EQ(StatOf(FPath).st_gid, 4343u);
}

TEST_F(TagRewrite, SymbolicLinkIsRewrittenAtItsTargetAndSurvives) {
  ASSERT_EQ(::mkdir((FFolder / "real").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((FFolder / "links").c_str(), 0755), 0);
  const std::string target = FFolder / "real/track.mp3";
  WriteFileBytes(target, Audio(800));
  // A relative link, and a link to that link.
  ASSERT_EQ(::symlink("../real/track.mp3", (FFolder / "links/first.mp3").c_str()), 0);
  // The save is given a link to a link, with the target in a third folder. The new file has to end
  // up there, as renaming it over second.mp3 would replace the link by a regular file.
  ASSERT_EQ(::symlink((FFolder / "links/first.mp3").c_str(), (FFolder / "second.mp3").c_str()), 0);
  ASSERT_TRUE(FTag.WriteTag(FFolder / "second.mp3"));
  // Passing false selects lstat, which describes the link itself instead of what it points to.
  EXPECT_TRUE(S_ISLNK(StatOf(FFolder / "second.mp3", false).st_mode));
  EXPECT_TRUE(S_ISLNK(StatOf(FFolder / "links/first.mp3", false).st_mode));
  EXPECT_EQ(ReadFileBytes(target), FTag.BuildTag() + Audio(800));
  EXPECT_EQ(test::EntriesIn(FFolder / "real").size(), 1u);
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 3u);  // real, links and the second link
}

TEST_F(TagRewrite, DanglingLinkIsRefused) {
  ASSERT_EQ(::symlink("nowhere.mp3", FPath.c_str()), 0);
  std::error_code error;
  EXPECT_FALSE(FTag.WriteTag(FPath, &error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  // The refusal must not create nowhere.mp3 through the link or put a file in the link's place.
  EXPECT_TRUE(S_ISLNK(StatOf(FPath, false).st_mode));
}

TEST_F(TagRewrite, FilesNamedLikeATemporaryAreNobodysBusinessButTheirOwners) {
  WriteFileBytes(FPath, Audio(300));
  WriteFileBytes(FFolder / "backup", "someone's backup");
  WriteFileBytes(FPath + "~", "someone's other backup");
  // Links under names that editors and tools like to use for temporaries, both leading to the
  // backup: a save that opened such a name for writing would destroy it.
  ASSERT_EQ(::symlink((FFolder / "backup").c_str(), (FFolder / "track.mp3.tmp").c_str()), 0);
  ASSERT_EQ(::symlink("backup", (FFolder / ".track.mp3.swp").c_str()), 0);
  // The five entries are the track, the backup, the copy with the tilde and the two links.
  ExpectRewriteBeside(Audio(300), 5);
  EXPECT_EQ(ReadFileBytes(FPath + "~"), "someone's other backup");
  EXPECT_EQ(ReadFileBytes(FFolder / "backup"), "someone's backup");
  EXPECT_TRUE(S_ISLNK(StatOf(FFolder / "track.mp3.tmp", false).st_mode));
}

TEST_F(TagRewrite, HardLinkedCopyKeepsTheOldContents) {
  const std::string old = Tag(3, Frame23("TIT2", Latin1Text("Old"))) + Audio(900);
  WriteFileBytes(FPath, old);
  // Gives the same inode a second name. Writing in place would change both names, while replacing
  // the file changes only FPath.
  ASSERT_EQ(::link(FPath.c_str(), (FFolder / "snapshot.mp3").c_str()), 0);
  ExpectRewriteBeside(Audio(900), 2);
  EXPECT_EQ(ReadFileBytes(FFolder / "snapshot.mp3"), old);
  // Two names before, one after: the track's name moved on to the new inode.
  EXPECT_EQ(StatOf(FFolder / "snapshot.mp3").st_nlink, 1u);
}

TEST_F(TagRewrite, LeftoverOfAnEarlierRunNeverBlocksARewrite) {
  WriteFileBytes(FPath, Audio(300));
  // What a kill leaves on a file system without unnamed files: a hidden file of ours.
  WriteFileBytes(FFolder / ".sorrelwright-0123456789abcdef.tmp", "half a file");
  test::TFaultScope faults;
  // Refuses unnamed files on paths under the root, so the save has to fall back on a hidden name
  // in the folder where the leftover already lies.
  faults.FailCallsOnPaths(platform::TOperation::CreateUnnamed, "/", EOPNOTSUPP);
  ExpectRewriteBeside(Audio(300), 2);
  faults.Clear();
  EXPECT_EQ(ReadFileBytes(FFolder / ".sorrelwright-0123456789abcdef.tmp"), "half a file");
}

TEST_F(TagRewrite, FileLockedElsewhereIsLeftUnchanged) {
  WriteFileBytes(FPath, Audio(300));
  platform::TFile other;
  // These platform calls return an error code, which is false on success.
  ASSERT_FALSE(platform::OpenForReading(FPath, other));
  // flock locks belong to the open file, not to the process, so this second opening stands in the
  // way of the save just as another program would.
  ASSERT_EQ(::flock(other.Fd(), LOCK_EX | LOCK_NB), 0);
  std::error_code error;
  EXPECT_FALSE(FTag.WriteTag(FPath, &error));
  EXPECT_EQ(error, std::errc::operation_would_block);
  EXPECT_EQ(ReadFileBytes(FPath), Audio(300));
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);
}

TEST_F(TagRewrite, UnwritableFolderLeavesTheFileUnchanged) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  WriteFileBytes(FPath, Audio(300));
  // Without write permission on the folder no new file can be made in it, even though the track
  // itself is writable.
  ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0555), 0);
  std::error_code error;
  EXPECT_FALSE(FTag.WriteTag(FPath, &error));
  EXPECT_EQ(error, std::errc::permission_denied);
  EXPECT_EQ(ReadFileBytes(FPath), Audio(300));
}

TEST_F(TagRewrite, NewFileIsANewInodeSoOpenReadersKeepTheOldContents) {
  WriteFileBytes(FPath, Audio(300));
  platform::TFile reader;
  ASSERT_FALSE(platform::OpenForReading(FPath, reader));
  ASSERT_TRUE(FTag.WriteTag(FPath));
  std::string old(300, '\0');
  std::size_t got = 0;
  // The buffer starts out as zeros, so a read that came up short would fail the comparison below.
  ASSERT_FALSE(platform::ReadAt(reader, 0, old.data(), old.size(), got));
  EXPECT_EQ(old, Audio(300));
}

TEST_F(TagRewrite, LargeFileIsCopiedWhole) {
  // The odd 17 bytes keep the length from being a multiple of any power-of-two block, so the copy
  // also has to handle a partial last piece.
  const std::string audio = Audio(3 * 1024 * 1024 + 17, 'q');
  ExpectRewrite(Tag(3, Frame23("TIT2", Latin1Text("Old")), 4096) + audio, audio);
}

}  // namespace
}  // namespace sorrelwright
