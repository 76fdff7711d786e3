/*
 * Checks how the 128-byte ID3v1 trailer at the end of a file is recognised, decoded and cut off.
 * Most tests build a trailer from field values, change single bytes where a case needs it, put it
 * behind some audio in a temporary folder and look at the tag or at the bytes left on disk.
 * Reading tells a file without a trailer, which succeeds with an empty tag, from a file that is
 * too short or unreadable, which fails. The stripping tests also look at permissions, hard links
 * and leftovers, and inject faults that have to be cleared before the result is examined.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "tags/id3v1.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::ReadFileBytes;
using test::Trailer;
using test::TTempFolder;
using test::TTrailerFields;
using test::WriteFileBytes;

// The file always has the same name, so a second call in one folder replaces the first file. The
// tag comes back even when ReadTag fails, which lets a test check that a failure left it empty.
TID3v1 ReadFrom(const TTempFolder& folder, const std::string& bytes, bool* result = nullptr) {
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, bytes);
  TID3v1 tag;
  const bool ok = tag.ReadTag(path);
  if (result != nullptr) *result = ok;
  return tag;
}

// Empty does not mean all zeros: genre 0 would be "Blues", so 255, which has no name, stands for
// no genre, and the version rests at 1.
void ExpectEmpty(const TID3v1& tag) {
  EXPECT_FALSE(tag.HasTag);
  EXPECT_EQ(tag.Version, 1);
  EXPECT_EQ(tag.Title, "");
  EXPECT_EQ(tag.Artist, "");
  EXPECT_EQ(tag.Album, "");
  EXPECT_EQ(tag.Year, "");
  EXPECT_EQ(tag.Comment, "");
  EXPECT_EQ(tag.Track, 0);
  EXPECT_EQ(tag.Genre, 255);
}

// The odd spellings are expected as they stand, so correcting one in the table fails here. Index
// 147 is the last that has a name.
TEST(GenreNames, HoldsTheTableWithItsOwnSpellings) {
  EXPECT_STREQ(GenreNames[0], "Blues");
  EXPECT_STREQ(GenreNames[17], "Rock");
  EXPECT_STREQ(GenreNames[67], "Psychadelic");
  EXPECT_STREQ(GenreNames[79], "Hard Rock");
  EXPECT_STREQ(GenreNames[80], "Folk");
  EXPECT_STREQ(GenreNames[92], "Progessive Rock");
  EXPECT_STREQ(GenreNames[123], "A capella");
  EXPECT_STREQ(GenreNames[136], "Christian Gangsta Rap");
  EXPECT_STREQ(GenreNames[147], "Synthpop");
}

// 148 is the first index past the table and must give an empty text instead of reading beyond it;
// 255 is the largest value the 8-bit field can hold.
TEST(GenreText, NamesIndicesBelow148Only) {
  TID3v1 tag;
  const std::pair<int, const char*> cases[] = {
      {0, "Blues"}, {147, "Synthpop"}, {148, ""}, {254, ""}, {255, ""}};
  for (const auto& [genre, name] : cases) {
    tag.Genre = static_cast<std::uint8_t>(genre);
    EXPECT_EQ(tag.GenreText(), name) << genre;
  }
}

// Byte 125 is the 29th of the comment, which starts at 97, and byte 126 the 30th. In these cases a
// zero or a space at 125 means layout 1.1, result 2, unless 126 holds the same value. So a space
// followed by a zero gives 2, while two spaces or two zeros are the filling of a 1.0 comment.
TEST(TrailerVersion, DecidesTheLayoutFromBytes125And126) {
  struct TCase {
    unsigned char B125, B126;
    int Expected;
  };
  const TCase cases[] = {{0, 7, 2},   {0, 0, 1},     {' ', 'x', 2}, {' ', ' ', 1},
                         {'a', 0, 1}, {'a', 'b', 1}, {' ', 0, 2}};
  for (const auto& c : cases) {
    // The other bytes stay zero, the identifier among them, so the layout is decided without
    // looking for "TAG".
    TID3v1::TTrailer trailer{};
    trailer[125] = c.B125;
    trailer[126] = c.B126;
    EXPECT_EQ(TrailerVersion(trailer), c.Expected) << int(c.B125) << ' ' << int(c.B126);
  }
}

TEST(ID3v1ReadTag, ReadsLayout11WithTrack) {
  TTempFolder folder;
  TTrailerFields fields{"Title", "Artist", "Album", "1999", "Comment", 7, 17};
  bool ok = false;
  const TID3v1 tag = ReadFrom(folder, Audio(500) + Trailer(fields), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(tag.HasTag);
  EXPECT_EQ(tag.Version, 2);
  EXPECT_EQ(tag.Title, "Title");
  EXPECT_EQ(tag.Artist, "Artist");
  EXPECT_EQ(tag.Album, "Album");
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Comment, "Comment");
  EXPECT_EQ(tag.Track, 7);
  EXPECT_EQ(tag.Genre, 17);
  EXPECT_EQ(tag.GenreText(), "Rock");
}

// Thirty letters fill bytes 97 to 126. Byte 125 is then a 'c', which makes this layout 1.0, and
// byte 126 belongs to the comment instead of being a track.
TEST(ID3v1ReadTag, Layout10TakesAll30CommentBytesAndNoTrack) {
  TTempFolder folder;
  const std::string comment(30, 'c');
  const TID3v1 tag = ReadFrom(folder, Trailer({"T", "A", "B", "2000", comment, -1, 200}));
  EXPECT_EQ(tag.Version, 1);
  EXPECT_EQ(tag.Comment, comment);
  EXPECT_EQ(tag.Track, 0);
  EXPECT_EQ(tag.Genre, 200);  // kept whatever its value
  EXPECT_EQ(tag.GenreText(), "");
}

TEST(ID3v1ReadTag, BothEndBytesZeroIsLayout10WithTrimmedComment) {
  TTempFolder folder;
  const TID3v1 tag = ReadFrom(folder, Trailer({"T", "A", "B", "2000", "short", -1, 1}));
  EXPECT_EQ(tag.Version, 1);
  EXPECT_EQ(tag.Comment, "short");
  EXPECT_EQ(tag.Track, 0);
}

TEST(ID3v1ReadTag, SpaceThenLetterIsLayout11WithThatLetterAsTrack) {
  TTempFolder folder;
  std::string trailer = Trailer({"T", "A", "B", "2000", std::string(30, ' '), -1, 1});
  // Overwrites the start of the comment, leaving spaces up to byte 125. With 'x' at 126 the track
  // becomes 120, its character code, and the comment is "hello" with the spaces behind it trimmed.
  trailer.replace(97, 5, "hello");
  trailer[126] = 'x';
  const TID3v1 tag = ReadFrom(folder, trailer);
  EXPECT_EQ(tag.Version, 2);
  EXPECT_EQ(tag.Track, 120);
  EXPECT_EQ(tag.Comment, "hello");
}

TEST(ID3v1ReadTag, BothEndBytesSpacesIsLayout10) {
  TTempFolder folder;
  const TID3v1 tag =
      ReadFrom(folder, Trailer({"T", "A", "B", "2000", "note" + std::string(26, ' '), -1, 1}));
  EXPECT_EQ(tag.Version, 1);
  EXPECT_EQ(tag.Comment, "note");
}

// A zero byte ends a value: what a writer left behind it is no part of it.
TEST(ID3v1ReadTag, ValueEndsAtItsFirstZeroByteAndKeepsLeadingSpaces) {
  TTempFolder folder;
  std::string trailer = Trailer({"", "  Lead", "", "", "", 1, 0});
  // The fields start at 3 (title), 33 (artist), 63 (album) and 93 (year). The length 5 is needed
  // because the literal has a zero inside it.
  trailer.replace(3, 30, std::string("ab\0cd", 5) + std::string(25, '\0'));
  trailer.replace(63, 30, std::string(30, ' '));
  // The tab and the byte 01 are trimmed from the end like spaces, which leaves "99".
  trailer.replace(93, 4, "99\t\x01");
  const TID3v1 tag = ReadFrom(folder, trailer);
  EXPECT_EQ(tag.Title, "ab");
  EXPECT_EQ(tag.Artist, "  Lead");
  EXPECT_EQ(tag.Album, "");
  EXPECT_EQ(tag.Year, "99");
}

// Byte A0 is a no-break space and stays at the end of the title as C2 A0. Trimming takes off
// spaces and control characters; a comparison on signed chars would take high bytes for these and
// eat the end of such words.
TEST(ID3v1ReadTag, DecodesWindows1252AndNeverTrimsHighBytes) {
  TTempFolder folder;
  const TID3v1 tag = ReadFrom(folder, Trailer({"Caf\xE9 \x80\xA0", "M\xFCller", "", "", "", 1, 0}));
  EXPECT_EQ(tag.Title, "Caf\xC3\xA9 \xE2\x82\xAC\xC2\xA0");
  EXPECT_EQ(tag.Artist, "M\xC3\xBCller");
}

// The identifier is compared with its case. Its absence is no error, so the result is true; ok
// starts as false to show that ReadTag gave it.
TEST(ID3v1ReadTag, NoTrailerIdentifierMeansNoTag) {
  TTempFolder folder;
  for (const char* id : {"tag", "TAg", "XYZ"}) {
    std::string trailer = Trailer({"Title", "", "", "", "", 1, 3});
    trailer.replace(0, 3, id);
    bool ok = false;
    const TID3v1 tag = ReadFrom(folder, Audio(300) + trailer, &ok);
    EXPECT_TRUE(ok) << id;
    ExpectEmpty(tag);
  }
}

// The bytes start with "TAG", but one is lacking for a whole trailer. This is a failure, unlike a
// longer file without the identifier.
TEST(ID3v1ReadTag, FileShorterThan128BytesFails) {
  TTempFolder folder;
  bool ok = true;
  const TID3v1 tag = ReadFrom(folder, Trailer({"Title", "", "", "", "", 1, 3}).substr(0, 127), &ok);
  EXPECT_FALSE(ok);
  ExpectEmpty(tag);
}

TEST(ID3v1ReadTag, FileOfExactly128BytesIsATrailer) {
  TTempFolder folder;
  const TID3v1 tag = ReadFrom(folder, Trailer({"Title", "", "", "", "", 1, 3}));
  EXPECT_TRUE(tag.HasTag);
  EXPECT_EQ(tag.Title, "Title");
}

// The same object is read twice: its old values must be gone even though the second file cannot be
// opened.
TEST(ID3v1ReadTag, MissingFileFailsAndClearsAnEarlierTag) {
  TTempFolder folder;
  TID3v1 tag = ReadFrom(folder, Trailer({"Title", "", "", "", "", 1, 3}));
  ASSERT_TRUE(tag.HasTag);
  EXPECT_FALSE(tag.ReadTag(folder / "missing.mp3"));
  ExpectEmpty(tag);
}

TEST(ID3v1ReadTag, TrailerBeyondTheCachedHeadIsRead) {
  TTempFolder folder;
  const TID3v1 tag = ReadFrom(folder, Audio(100000) + Trailer({"Far", "", "", "", "", 2, 3}));
  EXPECT_EQ(tag.Title, "Far");
  EXPECT_EQ(tag.Track, 2);
}

TEST(ID3v1ReadTag, ReadErrorFailsWithTheTagEmpty) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, Audio(10000) + Trailer({"Title", "", "", "", "", 1, 3}));
  test::TFaultScope faults;
  // The fault hits the second read, so the audio must be long enough that the trailer lies outside
  // the first one.
  faults.FailNthCall(platform::TOperation::Read, 2, EIO);  // the head, then the trailer
  TID3v1 tag;
  EXPECT_FALSE(tag.ReadTag(path));
  faults.Clear();
  ExpectEmpty(tag);
}

TEST(ID3v1StripTag, CutsExactly128BytesOffAFileWithATrailer) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string audio = Audio(1000);
  WriteFileBytes(path, audio + Trailer({"Title", "", "", "", "", 1, 3}));
  // This tag was never read from the file. StripTag goes by the bytes on disk, not by HasTag or
  // the other fields.
  TID3v1 tag;
  tag.Title = "kept";
  EXPECT_TRUE(tag.StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), audio);
  EXPECT_EQ(tag.Title, "kept");  // the object's fields are not touched
}

TEST(ID3v1StripTag, LeavesAFileWithoutTrailerUntouched) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string bytes = Audio(1000);
  WriteFileBytes(path, bytes);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(TID3v1().StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), bytes);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);  // not even made writable
}

TEST(ID3v1StripTag, ReadOnlyFileLosesItsTrailerAndStaysReadOnly) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, Audio(200) + Trailer({"Title", "", "", "", "", 1, 3}));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(TID3v1().StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), Audio(200));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// Both names share one file on disk, so cutting it in place would shorten the snapshot too. The
// cut has to put a new file under the name song.mp3.
TEST(ID3v1StripTag, HardLinkedCopyKeepsItsTrailer) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string bytes = Audio(200) + Trailer({"Title", "", "", "", "", 1, 3});
  WriteFileBytes(path, bytes);
  ASSERT_EQ(link(path.c_str(), (folder / "snapshot.mp3").c_str()), 0);
  EXPECT_TRUE(TID3v1().StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), Audio(200));
  EXPECT_EQ(ReadFileBytes(folder / "snapshot.mp3"), bytes);
}

TEST(ID3v1StripTag, ExactTrailerLeavesAnEmptyFile) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, Trailer({"Title", "", "", "", "", 1, 3}));
  EXPECT_TRUE(TID3v1().StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), "");
}

// Starting with "TAG" is not enough: 9 bytes cannot hold a trailer.
TEST(ID3v1StripTag, FailsOnShortOrMissingFilesAndChangesNothing) {
  TTempFolder folder;
  const std::string path = folder / "short.mp3";
  WriteFileBytes(path, "TAG short");
  EXPECT_FALSE(TID3v1().StripTag(path));
  EXPECT_EQ(ReadFileBytes(path), "TAG short");
  EXPECT_FALSE(TID3v1().StripTag(folder / "missing.mp3"));
}

TEST(ID3v1StripTag, FailedCutLeavesTheFileAndNothingElse) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string bytes = Audio(200) + Trailer({"Title", "", "", "", "", 1, 3});
  for (auto operation : {platform::TOperation::CopyData, platform::TOperation::Sync,
                         platform::TOperation::Rename, platform::TOperation::Lock}) {
    WriteFileBytes(path, bytes);
    test::TFaultScope faults;
    faults.FailNthCall(operation, 1, ENOSPC);
    EXPECT_FALSE(TID3v1().StripTag(path)) << static_cast<int>(operation);
    // Cleared first, so that the checks below do not run into an injected fault themselves.
    faults.Clear();
    EXPECT_EQ(ReadFileBytes(path), bytes) << static_cast<int>(operation);
    // One entry means song.mp3 alone; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  }
}

}  // namespace
}  // namespace sorrelwright
