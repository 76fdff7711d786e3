/*
 * Checks how TMP3File fills V1Tag, V2Tag and FileInfo from a path. ParseName splits the name
 * alone, ParseFileName does so only for a file that exists, Load adds both tags, and
 * LoadListFields reads just what a list line takes: the version 2 tag, else the trailer, else the
 * name. The tests build small files in a temporary folder, run one of these and compare the
 * fields. Several run two calls on one object, so that a value left from the earlier file would
 * show. Fault scopes count system calls or make an open fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fault_scope.h"
#include "fixtures.h"
#include "library/list_line.h"
#include "library/track.h"
#include "platform/faults.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame23;
using test::Latin1Text;
using test::Tag;
using test::Trailer;
using test::TTempFolder;
using test::WriteFileBytes;

// Album and Year have no column, as the test expects both empty for each row, even for "Artist -
// Album - 07 - Title.mp3".
struct TNameCase {
  const char* Name;
  const char* Artist;
  const char* Title;
  std::int32_t Track;
};

class FileNameTable : public testing::TestWithParam<TNameCase> {};

TEST_P(FileNameTable, YieldsArtistTitleAndTrack) {
  const TNameCase& c = GetParam();
  TTempFolder folder;
  const std::string path = folder / c.Name;
  // The file has to exist: for a missing path ParseFileName resets the fields, and HasFileInfo
  // would be false.
  WriteFileBytes(path, Audio(10));
  TMP3File track;
  track.ParseFileName(path);
  EXPECT_EQ(track.FileInfo.Artist, c.Artist);
  EXPECT_EQ(track.FileInfo.Title, c.Title);
  EXPECT_EQ(track.FileInfo.Track, c.Track);
  EXPECT_TRUE(track.FileInfo.HasFileInfo);
  EXPECT_EQ(track.FileInfo.Album, "");
  EXPECT_EQ(track.FileInfo.Year, "");
}

// Parts go by position, not by meaning: the first text part becomes Artist, the second Title, and
// later ones are dropped, so "Artist - Album - 07 - Title.mp3" gives "Artist", "Album" and 7. A
// numeric part sets Track and takes no text place, so "2001 - Title.mp3" puts "Title" in Artist.
// "01. Artist" is not a number and stays text. A hyphen splits without spaces too, which cuts
// "AC-DC" in two. Text between a closing bracket and the next hyphen is lost, as "Artist" is in
// the third row. The last row loses its first ".mp3", not the final one.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FileNameTable,
    testing::Values(TNameCase{"Artist - Title.mp3", "Artist", "Title", 0},
                    TNameCase{"01 - Artist - Title.mp3", "Artist", "Title", 1},
                    TNameCase{"[Album] Artist - Title.mp3", "Album", "Title", 0},
                    TNameCase{"Artist - 05 - Title.mp3", "Artist", "Title", 5},
                    TNameCase{"Artist - Album - 07 - Title.mp3", "Artist", "Album", 7},
                    TNameCase{"Title.mp3", "Title", "", 0},
                    TNameCase{"Artist-Title.mp3", "Artist", "Title", 0},
                    TNameCase{"AC-DC - Back In Black.mp3", "AC", "DC", 0},
                    TNameCase{"01. Artist - Title.mp3", "01. Artist", "Title", 0},
                    TNameCase{"2001 - Title.mp3", "Title", "", 2001},
                    TNameCase{"[01] Title.mp3", "", "", 1},
                    TNameCase{"Artist - Title [Live].mp3", "Artist", "Title", 0},
                    TNameCase{"Song.mp3 remix.mp3", "Song remix.mp3", "", 0}));

// Empty parts take no place, so "A--B.mp3" still gives "A" and "B", and a trailing hyphen adds
// nothing. Of two numeric parts the later wins: "3 - 0x10 - T.mp3" ends with track 16, not 3, as
// hexadecimal is read too. The extension matches in capitals as well, and a name without one is
// kept whole.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FileNameTable,
    testing::Values(TNameCase{".mp3", "", "", 0}, TNameCase{"No Extension", "No Extension", "", 0},
                    TNameCase{"song.live.mp3", "song.live", "", 0},
                    TNameCase{"A--B.mp3", "A", "B", 0},
                    TNameCase{"Artist - Title -.mp3", "Artist", "Title", 0},
                    TNameCase{"[Album].mp3", "Album", "", 0},
                    TNameCase{"+5 - Title.mp3", "Title", "", 5},
                    TNameCase{"Artist - Title - Extra.mp3", "Artist", "Title", 0},
                    TNameCase{"a.mp3b.mp3", "ab.mp3", "", 0}, TNameCase{"Song.MP3", "Song", "", 0},
                    TNameCase{"3 - 0x10 - T.mp3", "T", "", 16},
                    TNameCase{"AC:DC - Live.mp3", "AC:DC", "Live", 0},
                    TNameCase{"Back\\slash - T.mp3", "Back\\slash", "T", 0},
                    TNameCase{"  Spaced  -  Out  .mp3", "Spaced", "Out", 0}));

// No file is needed at these paths, as only the string is split. The hyphen in the folder "A - B"
// must not count; otherwise "A" would land in Artist.
TEST(ParseName, WorksOnTheNameAloneAndUsesSlashAsTheOnlySeparator) {
  TMP3File track;
  track.ParseName("/music/A - B/07 - Artist - Title.mp3");
  EXPECT_EQ(track.FileInfo.Artist, "Artist");
  EXPECT_EQ(track.FileInfo.Title, "Title");
  EXPECT_EQ(track.FileInfo.Track, 7);
  track.ParseName("/music/dotted.folder/Name");  // a dot before the last "/" is no extension
  EXPECT_EQ(track.FileInfo.Artist, "Name");
}

// ParseName fills the fields first, so the empty values at the end prove a reset and not merely an
// untouched new object.
TEST(ParseFileName, MissingFileResetsAndYieldsNothing) {
  TTempFolder folder;
  TMP3File track;
  track.ParseName("Artist - Title.mp3");
  track.ParseFileName(folder / "Artist - Title.mp3");
  EXPECT_FALSE(track.FileInfo.HasFileInfo);
  EXPECT_EQ(track.FileInfo.Artist, "");
  EXPECT_EQ(track.FileInfo.Title, "");
}

TEST(ParseFileName, AFolderIsNoFile) {
  TTempFolder folder;
  // This has to be an ASSERT: without the folder the path would simply be missing, and the
  // expectation below would hold for the wrong reason.
  ASSERT_EQ(mkdir((folder / "Artist - Title.mp3").c_str(), 0755), 0);
  TMP3File track;
  track.ParseFileName(folder / "Artist - Title.mp3");
  EXPECT_FALSE(track.FileInfo.HasFileInfo);
}

TEST(Load, ReadsBothTagsAndTheName) {
  TTempFolder folder;
  const std::string path = folder / "03 - Name Artist - Name Title.mp3";
  // Tags and name carry different values, such as track 4 in the trailer against 3 in the name, so
  // a value that lands in the wrong part shows up.
  WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("V2 Title"))) + Audio(3000) +
                           Trailer({"V1 Title", "V1 Artist", "", "", "", 4, 17}));
  TMP3File track;
  track.Load(path);
  EXPECT_TRUE(track.V1Tag.HasTag);
  EXPECT_EQ(track.V1Tag.Title, "V1 Title");
  EXPECT_EQ(track.V1Tag.Track, 4);
  EXPECT_TRUE(track.V2Tag.HasTag);
  EXPECT_EQ(track.V2Tag.Title, "V2 Title");
  EXPECT_EQ(track.FileInfo.Artist, "Name Artist");
  EXPECT_EQ(track.FileInfo.Title, "Name Title");
  EXPECT_EQ(track.FileInfo.Track, 3);
}

TEST(Load, OpensTheFileOnceAndAsksNoOtherQuestion) {
  TTempFolder folder;
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("T"))) + Audio(9000) +
                           Trailer({"V1", "", "", "", "", 1, 1}));
  // The scope starts after the file is written, so the fixture's own calls stay out of the counts.
  test::TFaultScope faults;
  faults.StartCounting();
  TMP3File track;
  track.Load(path);
  EXPECT_EQ(platform::CallCount(platform::TOperation::Open), 1);
  EXPECT_EQ(platform::CallCount(platform::TOperation::Stat), 1);  // the open file's own status
  EXPECT_EQ(platform::CallCount(platform::TOperation::Read), 2);  // the head, then the end
  faults.Clear();
  EXPECT_EQ(track.V1Tag.Title, "V1");
  EXPECT_EQ(track.V2Tag.Title, "T");
}

// Load on a missing path empties both tags but does not touch FileInfo: "Other - Name.mp3" would
// give "Other" and "Name", yet the first file's "Artist" and "Title" stay. On a reused model,
// HasFileInfo therefore does not prove that the last path existed.
TEST(Load, MissingFileLeavesTagsEmptyAndFileInfoAsItWas) {
  TTempFolder folder;
  const std::string first = folder / "Artist - Title.mp3";
  WriteFileBytes(first,
                 Tag(3, Frame23("TIT2", Latin1Text("T"))) + Trailer({"V1", "", "", "", "", 1, 1}));
  TMP3File track;
  track.Load(first);
  ASSERT_TRUE(track.V1Tag.HasTag);
  track.Load(folder / "Other - Name.mp3");
  EXPECT_FALSE(track.V1Tag.HasTag);
  EXPECT_FALSE(track.V2Tag.HasTag);
  EXPECT_EQ(track.V2Tag.Title, "");
  EXPECT_EQ(track.FileInfo.Artist, "Artist");
  EXPECT_EQ(track.FileInfo.Title, "Title");
  EXPECT_TRUE(track.FileInfo.HasFileInfo);
}

TEST(Load, FileThatCannotBeOpenedGivesEmptyTagsButItsName) {
  TTempFolder folder;
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path,
                 Tag(3, Frame23("TIT2", Latin1Text("T"))) + Trailer({"V1", "", "", "", "", 1, 1}));
  test::TFaultScope faults;
  // Only the open fails; the file is still in place. The name fields depend on the file existing,
  // not on its being readable, so HasFileInfo is true while both tags stay empty.
  faults.FailNthCall(platform::TOperation::Open, 1, EACCES);
  TMP3File track;
  track.Load(path);
  faults.Clear();
  EXPECT_FALSE(track.V1Tag.HasTag);
  EXPECT_FALSE(track.V2Tag.HasTag);
  EXPECT_EQ(track.FileInfo.Artist, "Artist");
  EXPECT_EQ(track.FileInfo.Title, "Title");
  EXPECT_TRUE(track.FileInfo.HasFileInfo);
}

TEST(Load, SecondFileLeavesNothingOfTheFirst) {
  TTempFolder folder;
  WriteFileBytes(folder / "A - B.mp3",
                 Tag(3, Frame23("TIT2", Latin1Text("T")) + Frame23("TPE1", Latin1Text("P"))) +
                     Trailer({"V1", "X", "", "", "c", 9, 3}));
  // This file has an album frame and no trailer, so a title, a tag artist or a track number found
  // after the second Load could only come from "A - B.mp3".
  WriteFileBytes(folder / "Solo.mp3", Tag(4, test::Frame24("TALB", Latin1Text("Al"))) + Audio(200));
  TMP3File track;
  track.Load(folder / "A - B.mp3");
  track.Load(folder / "Solo.mp3");
  EXPECT_FALSE(track.V1Tag.HasTag);
  EXPECT_EQ(track.V1Tag.Title, "");
  EXPECT_EQ(track.V1Tag.Track, 0);
  EXPECT_EQ(track.V2Tag.Version, 4);
  EXPECT_EQ(track.V2Tag.Title, "");
  EXPECT_EQ(track.V2Tag.Artist, "");
  EXPECT_EQ(track.V2Tag.Album, "Al");
  EXPECT_EQ(track.FileInfo.Artist, "Solo");
  EXPECT_EQ(track.FileInfo.Title, "");
}

TEST(Clear, GivesTheValuesOfAFreshModel) {
  TTempFolder folder;
  const std::string path = folder / "07 - Name Artist - Name Title.mp3";
  WriteFileBytes(
      path, Tag(3, Frame23("TIT2", Latin1Text("V2 Title")) + Frame23("TYER", Latin1Text("2001"))) +
                Trailer({"V1 Title", "V1 Artist", "V1 Album", "1999", "c", 4, 17}));
  TMP3File track;
  track.Load(path);
  ASSERT_TRUE(track.V2Tag.HasTag);
  track.Clear();
  const TMP3File fresh;
  // A new object runs through the same checks, so Clear and the default values cannot drift apart
  // unnoticed. The cast gives both pointers one type, without which the braced list would not
  // compile.
  for (const TMP3File* model : {static_cast<const TMP3File*>(&track), &fresh}) {
    EXPECT_FALSE(model->V1Tag.HasTag);
    EXPECT_EQ(model->V1Tag.Version, 1);
    // The joined string is empty only if each field in it is empty.
    EXPECT_EQ(model->V1Tag.Title + model->V1Tag.Artist + model->V1Tag.Album + model->V1Tag.Year +
                  model->V1Tag.Comment,
              "");
    EXPECT_EQ(model->V1Tag.Track, 0);
    // The unset genre is 255, not 0, which is a real genre in ID3v1.
    EXPECT_EQ(model->V1Tag.Genre, 255);
    EXPECT_FALSE(model->V2Tag.HasTag);
    EXPECT_EQ(model->V2Tag.Version, 0);
    EXPECT_EQ(model->V2Tag.TagSize, 0);
    EXPECT_EQ(model->V2Tag.Title + model->V2Tag.Artist + model->V2Tag.Album + model->V2Tag.Year +
                  model->V2Tag.Genre + model->V2Tag.Comment,
              "");
    EXPECT_EQ(model->V2Tag.Track, 0);
    EXPECT_FALSE(model->FileInfo.HasFileInfo);
    EXPECT_EQ(model->FileInfo.Title + model->FileInfo.Artist + model->FileInfo.Album +
                  model->FileInfo.Year,
              "");
    EXPECT_EQ(model->FileInfo.Track, 0);
  }
}

TEST(LoadListFields, GivesTheLineLoadGivesAndDecodesNothingElse) {
  TTempFolder folder;
  // The explicit length of 16 keeps the zero bytes inside the COMM literal: 15 written bytes plus
  // its terminating zero. They are the encoding byte, the language "eng", the description "d", a
  // zero and the text.
  const std::string v2 =
      Tag(3, Frame23("TIT2", Latin1Text("V2 Title")) + Frame23("TPE1", Latin1Text("V2 Artist")) +
                 Frame23("TCON", Latin1Text("(17)Rock")) + Frame23("TYER", Latin1Text("2001")) +
                 Frame23("COMM", std::string("\0engd\0a comment", 16)));
  const std::string v1 = Trailer({"V1 Title", "V1 Artist", "V1 Album", "1999", "c", 4, 17});
  struct TCase {
    const char* Name;
    std::string Bytes;  // none: the path is left missing
    bool Decoded1;      // whether the trailer's fields are read
    bool NameRead;      // whether the name's fields are read
  };
  // The rows walk down the order of sources. A version 2 tag stops the reading of trailer and
  // name, and so does the bare ten-byte header with version 5. The three bytes "ID3" are too short
  // for a header, so that file falls back to its name.
  const TCase cases[] = {
      {"01 - Both - Tags.mp3", v2 + Audio(3000) + v1, false, false},
      {"02 - Only - Trailer.mp3", Audio(3000) + v1, true, false},
      {"03 - Only - Name.mp3", Audio(3000), false, true},
      {"04 - Odd - Version.mp3", std::string("ID3\x05\0\0\0\0\0\0", 10) + v1, false, false},
      {"05 - Short - File.mp3", "ID3", false, true},
      {"06 - Missing - File.mp3", "", false, false},
  };
  for (const TCase& c : cases) {
    const std::string path = folder / c.Name;
    if (!c.Bytes.empty()) WriteFileBytes(path, c.Bytes);
    TMP3File full;
    full.Load(path);
    // Proves that Load can decode the year and comment frames, so their absence from the listed
    // model below means they were skipped, not that they were malformed.
    if (c.Bytes.starts_with(v2)) {
      ASSERT_EQ(full.V2Tag.Year, "2001");
      ASSERT_EQ(full.V2Tag.Comment, "a comment");
    }
    TMP3File listed;
    // A stale value that LoadListFields must clear even where it does not read the name, the
    // missing file included; Load would keep it there.
    listed.FileInfo.Artist = "left over";
    listed.LoadListFields(path);
    // The encoded lines are compared, not the models, since the two calls may fill different
    // fields as long as the line comes out the same.
    EXPECT_EQ(EncodeListLine(path, listed), EncodeListLine(path, full)) << c.Name;
    EXPECT_EQ(listed.V2Tag.HasTag, full.V2Tag.HasTag) << c.Name;
    // The year and the comment of the version 2 tag are no part of the line.
    EXPECT_EQ(listed.V2Tag.Year, "") << c.Name;
    EXPECT_EQ(listed.V2Tag.Comment, "") << c.Name;
    EXPECT_EQ(listed.V1Tag.HasTag, c.Decoded1) << c.Name;
    EXPECT_EQ(listed.V1Tag.Title, c.Decoded1 ? "V1 Title" : "") << c.Name;
    EXPECT_EQ(listed.FileInfo.HasFileInfo, c.NameRead) << c.Name;
    if (!c.NameRead) {
      EXPECT_EQ(listed.FileInfo.Artist, "") << c.Name;
    }
  }
}

// The list line of a file with an ID3v2 tag takes nothing from the end of the file.
TEST(LoadListFields, MakesNoMoreSystemCallsThanLoad) {
  TTempFolder folder;
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("T"))) + Audio(9000) +
                           Trailer({"V1", "", "", "", "", 1, 1}));
  // Each round has its own scope and model, so the calls of one method do not add to the counts of
  // the other.
  for (const bool listFields : {false, true}) {
    SCOPED_TRACE(listFields ? "LoadListFields" : "Load");
    test::TFaultScope faults;
    faults.StartCounting();
    TMP3File track;
    if (listFields) {
      track.LoadListFields(path);
    } else {
      track.Load(path);
    }
    EXPECT_EQ(platform::CallCount(platform::TOperation::Open), 1);
    EXPECT_EQ(platform::CallCount(platform::TOperation::Stat), 1);
    // The head, then (for Load) the end of the file.
    EXPECT_EQ(platform::CallCount(platform::TOperation::Read), listFields ? 1 : 2);
    faults.Clear();
    EXPECT_EQ(track.V2Tag.Title, "T");
  }
}

// The two cases part ways: a folder clears FileInfo and yields no name fields, while a regular
// file that cannot be opened still yields "Artist" and "Title" from its name.
TEST(LoadListFields, AFolderOrAnUnopenableFileGivesItsName) {
  TTempFolder folder;
  ASSERT_EQ(mkdir((folder / "Dir - Name.mp3").c_str(), 0755), 0);
  TMP3File track;
  track.FileInfo.Artist = "left over";
  track.LoadListFields(folder / "Dir - Name.mp3");
  EXPECT_FALSE(track.FileInfo.HasFileInfo);
  EXPECT_EQ(track.FileInfo.Artist, "");
  const std::string path = folder / "Artist - Title.mp3";
  WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("T"))) + Audio(10));
  test::TFaultScope faults;
  faults.FailNthCall(platform::TOperation::Open, 1, EACCES);
  track.LoadListFields(path);
  faults.Clear();
  EXPECT_FALSE(track.V2Tag.HasTag);
  EXPECT_EQ(track.FileInfo.Artist, "Artist");
  EXPECT_EQ(track.FileInfo.Title, "Title");
}

TEST(Load, PathWithAZeroByteIsNoFile) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", Trailer({"V1", "", "", "", "", 1, 1}));
  TMP3File track;
  // The length of 8 keeps the zero byte and the ".x" after it in the path. A C call would stop at
  // the zero and find the existing "a.mp3", so its trailer would be loaded under a different path.
  track.Load(folder / std::string("a.mp3\0.x", 8));
  EXPECT_FALSE(track.V1Tag.HasTag);
  EXPECT_FALSE(track.FileInfo.HasFileInfo);
}

}  // namespace
}  // namespace sorrelwright
