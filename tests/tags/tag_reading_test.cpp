// Tags as other programs write them: numeric genres, several values in one frame, version 2.4
// tags with plain frame sizes, the year in the other version's frame, compressed frames and
// comments that hold a player's data. Each file is read through Load and through the list line,
// and saved with the values read: the save must keep them.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "library/list_line.h"
#include "library/save_track.h"
#include "library/track.h"

namespace sorrelwright {
namespace {

using test::Bytes;
using test::Compressed;
using test::Compressed23;
using test::Compressed24;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::Tag;
using test::TTempFolder;
using test::WriteFileBytes;

// A version 2.4 frame whose size is stored as a plain integer, as some writers do.
std::string PlainSized24(std::string_view id, std::string_view data) {
  // A title of 200 letters is 201 bytes with its encoding byte. Plain, that is stored as 00 00 00
  // C9; syncsafe it would be 00 00 01 49. Sizes up to 127 look the same in both forms, so only the
  // long frames tell them apart.
  return std::string(id) + test::BigEndianBytes(static_cast<std::uint32_t>(data.size()), 4) +
         std::string(2, '\0') + std::string(data);
}

// The data of a COMM or COM frame: encoding 0 for Latin-1, the language, the description with its
// closing zero, then the text, which runs to the end of the frame. Comment("d", "Nice") gives 1 +
// 3 + 1 + 1 + 4 = 10 bytes.
std::string Comment(std::string_view description, std::string_view text) {
  return std::string("\0eng", 4) + std::string(description) + std::string(1, '\0') +
         std::string(text);
}

// The values in UTF-8, as the program holds them. A field stays empty when the file lacks it or
// its frame cannot be read.
struct TExpected {
  std::string Title, Artist, Year, Genre, Comment;
};

// One row of the table that all three tests walk: the bytes of a whole file and what must be read
// from it.
struct TCase {
  const char* Name;
  std::string File;
  TExpected Expected;
};

// The audio behind the tag makes it a whole file, so a frame size that is read too large would run
// into the audio and not just off the end.
std::string Song(std::uint8_t version, const std::string& frames, std::size_t padding = 0) {
  return Tag(version, frames, padding) + test::Audio(512);
}

// With its encoding byte this makes a frame of 201 bytes, above the 127 up to which plain and
// syncsafe sizes agree.
const std::string kLongTitle(200, 't');

// Letters that hardly compress.
std::string Scattered(std::size_t size) {
  // Each letter is 15 places on from the last (7919 = 304 * 26 + 15), and i / 3 adds one more
  // place every third letter: "apeu" and so on. The cut-short case keeps 20 bytes of the
  // compressed text, and a run of one letter could fit in those whole. The text is the same on
  // every run.
  std::string text(size, 'a');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7919 + i / 3) % 26);
  return text;
}

// Built anew for each test that asks. Several rows put a sound TPE1 after a title that is hard or
// impossible to read, so that a wrong step past the first frame shows up as a missing artist.
std::vector<TCase> Cases() {
  // Some rows need their numbers explained. "A", an empty value and "B" read as "A/B", so empty
  // values add no slash. With both year frames present, 2.3 takes TYER (1987) and 2.4 takes TDRC
  // (2004). The grouped frame has flags 0x0049: 0x40 for the group byte 0x81, 0x08 for compression
  // and 0x01 for the data length, which is 7 for the encoding byte and "Packed". A described
  // comment is used only when there is none without a description, and iTun ones not even then.
  return {
      // A genre given only by its index reads as the index's name; other texts as before.
      {"genre (n) in 2.3",
       Song(3, Frame23("TIT2", Latin1Text("Song")) + Frame23("TCON", Latin1Text("(17)"))),
       TExpected{"Song", "", "", "Rock", ""}},
      {"genre (n) in 2.2",
       Song(2, Frame22("TT2", Latin1Text("Song")) + Frame22("TCO", Latin1Text("(8)"))),
       TExpected{"Song", "", "", "Jazz", ""}},
      {"genre n in 2.4",
       Song(4, Frame24("TIT2", Latin1Text("Song")) + Frame24("TCON", Latin1Text("13"))),
       TExpected{"Song", "", "", "Pop", ""}},
      {"genre (n) with a name", Song(3, Frame23("TCON", Latin1Text("(17)Hard"))),
       TExpected{"", "", "", "Hard", ""}},
      {"genre outside the table", Song(3, Frame23("TCON", Latin1Text("(200)"))), TExpected{}},
      {"genre of free text", Song(4, Frame24("TCON", Latin1Text("Chillwave"))),
       TExpected{"", "", "", "Chillwave", ""}},
      // Several values of one frame are joined by "/".
      {"several values in 2.4 UTF-8",
       Song(4, Frame24("TPE1", std::string("\x03One\0Two\0", 9)) +
                   Frame24("TIT2", Latin1Text("Duet"))),
       TExpected{"Duet", "One/Two", "", "", ""}},
      {"several values in 2.3 UTF-16",
       Song(3, Frame23("TPE1", Bytes({1,    0xFF, 0xFE, 'O', 0,   'n', 0,   'e', 0, 0, 0,
                                      0xFF, 0xFE, 'T',  0,   'w', 0,   'o', 0,   0, 0})) +
                   Frame23("TIT2", Latin1Text("Duet"))),
       TExpected{"Duet", "One/Two", "", "", ""}},
      {"several values in 2.3 single bytes",
       Song(3, Frame23("TIT2", Latin1Text(std::string("A\0\0B\0", 5))) +
                   Frame23("TPE1", Latin1Text("Band"))),
       TExpected{"A/B", "Band", "", "", ""}},
      {"several values in 2.2",
       Song(2, Frame22("TP1", Latin1Text(std::string("One\0Two", 7))) +
                   Frame22("TT2", Latin1Text("Duet"))),
       TExpected{"Duet", "One/Two", "", "", ""}},
      // Version 2.4 frames with plain sizes, some of them 128 or more.
      {"2.4 plain sizes",
       Song(4, PlainSized24("TIT2", Latin1Text(kLongTitle)) +
                   PlainSized24("TPE1", Latin1Text("Band")) +
                   PlainSized24("TCON", Latin1Text("Folk"))),
       TExpected{kLongTitle, "Band", "", "Folk", ""}},
      {"2.4 plain size of the last frame, at the end of the tag",
       Song(4, PlainSized24("TPE1", Latin1Text("Band")) +
                   PlainSized24("TIT2", Latin1Text(kLongTitle))),
       TExpected{kLongTitle, "Band", "", "", ""}},
      {"2.4 plain size of the last frame before padding",
       Song(4,
            PlainSized24("TPE1", Latin1Text("Band")) + PlainSized24("TIT2", Latin1Text(kLongTitle)),
            40),
       TExpected{kLongTitle, "Band", "", "", ""}},
      {"2.4 syncsafe sizes of 128 and more",
       Song(4, Frame24("TIT2", Latin1Text(kLongTitle)) + Frame24("TPE1", Latin1Text("Band")), 40),
       TExpected{kLongTitle, "Band", "", "", ""}},
      // The year from the other version's frame.
      {"2.3 with TDRC only", Song(3, Frame23("TDRC", Latin1Text("2004-05-06"))),
       TExpected{"", "", "2004", "", ""}},
      {"2.4 with TYER only", Song(4, Frame24("TYER", Latin1Text("1999"))),
       TExpected{"", "", "1999", "", ""}},
      {"2.3 with both",
       Song(3, Frame23("TDRC", Latin1Text("2004")) + Frame23("TYER", Latin1Text("1987"))),
       TExpected{"", "", "1987", "", ""}},
      {"2.4 with both",
       Song(4, Frame24("TYER", Latin1Text("1987")) + Frame24("TDRC", Latin1Text("2004"))),
       TExpected{"", "", "2004", "", ""}},
      // Compressed frames.
      {"2.3 compressed",
       Song(3, Compressed23("TIT2", Latin1Text("Packed")) + Frame23("TPE1", Latin1Text("Band"))),
       TExpected{"Packed", "Band", "", "", ""}},
      {"2.4 compressed",
       Song(4, Compressed24("TIT2", Latin1Text("Packed")) + Frame24("TPE1", Latin1Text("Band"))),
       TExpected{"Packed", "Band", "", "", ""}},
      {"2.4 compressed, grouped",
       Song(4, Frame24("TIT2", "\x81" + test::SyncSafe32(7) + Compressed(Latin1Text("Packed")),
                       0x0049) +
                   Frame24("TPE1", Latin1Text("Band"))),
       TExpected{"Packed", "Band", "", "", ""}},
      {"2.3 compressed, long", Song(3, Compressed23("TIT2", Latin1Text(std::string(5000, 'x')))),
       TExpected{std::string(5000, 'x'), "", "", "", ""}},
      {"2.3 compressed, broken",
       Song(3, Frame23("TIT2", std::string("\0\0\0\x09xyzzyxyzzy", 14), 0x0080) +
                   Frame23("TPE1", Latin1Text("Band"))),
       TExpected{"", "Band", "", "", ""}},
      {"2.3 compressed, cut short",
       Song(3, Frame23("TIT2",
                       test::BigEndianBytes(300, 4) +
                           Compressed(Latin1Text(Scattered(300))).substr(0, 20),
                       0x0080) +
                   Frame23("TPE1", Latin1Text("Band"))),
       TExpected{"", "Band", "", "", ""}},
      // Comments: the one without a description; never a player's data.
      {"player data, then the comment",
       Song(3, Frame23("COMM", Comment("iTunNORM", " 00000180 0000019A")) +
                   Frame23("COMM", Comment("", "Real"))),
       TExpected{"", "", "", "", "Real"}},
      {"the comment, then a described one",
       Song(3, Frame23("COMM", Comment("", "First")) + Frame23("COMM", Comment("d", "Second"))),
       TExpected{"", "", "", "", "First"}},
      {"player data alone", Song(4, Frame24("COMM", Comment("iTunSMPB", " 00000000"))),
       TExpected{}},
      {"player data in UTF-16",
       Song(3, Frame23("COMM", Bytes({1, 'e', 'n', 'g', 0xFF, 0xFE, 'i', 0,    'T',  0,   'u',
                                      0, 'n', 0,   'X', 0,    0,    0,   0xFF, 0xFE, '1', 0}))),
       {}},
      {"a described comment alone", Song(2, Frame22("COM", Comment("d", "Nice"))),
       TExpected{"", "", "", "", "Nice"}},
  };
}

// The comment is not compared here, because it is not among the fields a save is given; the test
// of Load checks it by itself. EXPECT lets one row report all its wrong fields, and the name tells
// which row it was.
void ExpectFields(const TID3v2& tag, const TExpected& expected, const std::string& name) {
  EXPECT_EQ(tag.Title, expected.Title) << name;
  EXPECT_EQ(tag.Artist, expected.Artist) << name;
  EXPECT_EQ(tag.Year, expected.Year) << name;
  EXPECT_EQ(tag.Genre, expected.Genre) << name;
}

// Every row gets a folder of its own, so no file is left over from the row before.
TEST(TagsOfOtherWriters, LoadReadsEachField) {
  for (const TCase& row : Cases()) {
    TTempFolder folder;
    WriteFileBytes(folder / "a.mp3", row.File);
    TMP3File track;
    track.Load(folder / "a.mp3");
    ASSERT_TRUE(track.V2Tag.HasTag) << row.Name;
    ExpectFields(track.V2Tag, row.Expected, row.Name);
    EXPECT_EQ(track.V2Tag.Comment, row.Expected.Comment) << row.Name;
  }
}

// The list reads its fields by LoadListFields, a call of its own, so its answers are checked
// against the same table as those of Load.
TEST(TagsOfOtherWriters, TheListLineShowsTheSameFields) {
  for (const TCase& row : Cases()) {
    TTempFolder folder;
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, row.File);
    TMP3File track;
    track.LoadListFields(path);
    // Encoding and decoding the line is part of the check: a title of 5000 letters and values with
    // a slash must come through unchanged.
    const TListItem item = DecodeListLine(EncodeListLine(path, track));
    EXPECT_EQ(item.Title, row.Expected.Title) << row.Name;
    EXPECT_EQ(item.Artist, row.Expected.Artist) << row.Name;
    EXPECT_EQ(item.Genre, row.Expected.Genre) << row.Name;
  }
}

// What the panel shows of the ID3v2 tag, as the boxes hold it.
TSaveFields ShownFields(const TID3v2& tag) {
  // The values are matched to the members of TSaveFields by position, so the order here must
  // follow the order there. The track goes in as text.
  return {tag.Title, tag.Artist, tag.Album, tag.Year, tag.Genre, std::to_string(tag.Track)};
}

// Loads a file, saves it with just the values it showed, and loads the result. What was joined,
// inflated or looked up in the genre table must then stand in the new tag as plain text that reads
// the same: "(17)" has become "Rock" and must stay so.
TEST(TagsOfOtherWriters, ASaveKeepsWhatWasRead) {
  for (const TCase& row : Cases()) {
    TTempFolder folder;
    WriteFileBytes(folder / "a.mp3", row.File);
    TMP3File track;
    track.Load(folder / "a.mp3");
    // A title of 200 characters and more makes a name longer than a file name can be: those
    // files keep theirs.
    const bool rename = track.V2Tag.Title.size() < 200;
    TSaveRequest request;
    request.Path = folder / "a.mp3";
    request.NamingPattern = kDefaultNamingFormat;
    request.Rename = rename;
    request.Fields = ShownFields(track.V2Tag);
    // SaveTrack gets both the request and the track as it was loaded. If it did not save, the
    // reload below would only read the old tag, so the row must stop there.
    const TSaveResult result = SaveTrack(request, track);
    ASSERT_TRUE(result.Saved) << row.Name << ": " << result.WriteError;
    // This also holds for a title of "A/B", which cannot be a file name as it stands: the renaming
    // has to cope with the slash, while the tag keeps it.
    EXPECT_EQ(result.RenameError, "") << row.Name;
    TMP3File saved;
    // The save may have renamed the file, so it is loaded from the path in the result and not from
    // the one in the request.
    saved.Load(result.Path);
    ExpectFields(saved.V2Tag, row.Expected, row.Name);
  }
}

}  // namespace
}  // namespace sorrelwright
