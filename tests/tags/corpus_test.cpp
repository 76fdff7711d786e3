// What the readers make of real files written by other tools (tests/data). The expectations
// come from an independent byte-level parse of each file, put through this program's rules:
// a frame's data read whole, a genre "(n)" or "n" named from the genre table, several values
// joined by "/", the 2.4 year cut from TDRC.
#include <gtest/gtest.h>

#include <cctype>

#include "fixtures.h"
#include "library/track.h"

namespace sorrelwright {
namespace {

// Whole pieces are appended until the text is long enough, then the last one is cut.
// Repeated("Long title ", 300) grows to 28 pieces, 308 characters, and ends after the cut in
// "Lon". The piece must not be empty, or the loop would never end for a length above 0.
std::string Repeated(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

// The defaults are what a file without a trailer gives: Version 1 and Genre 255, not zeros. A
// trailer with a track number (layout 1.1) has Version 2. The cases fill the fields by position,
// so a field moved here shifts their values.
struct TV1Expected {
  bool Present = false;
  int Version = 1;
  std::string Title, Artist, Album, Year, Comment;
  int Track = 0;
  int Genre = 255;
};

// Filled by position as well, with Track between Album and Year. The defaults stand for a file
// without this tag, where Version and TagSize are both 0.
struct TV2Expected {
  bool Present = false;
  int Version = 0;
  int TagSize = 0;
  std::string Title, Artist, Album;
  int Track = 0;
  std::string Year, Genre, Comment;
};

struct TCorpusCase {
  std::string File;
  TV1Expected V1;
  TV2Expected V2;
};

std::vector<TCorpusCase> CorpusCases() {
  const TV1Expected noV1;
  const TV2Expected noV2;
  return {
      {"notag_lame_cbr.mp3", noV1, noV2},
      {"v1_0_id3v2cli.mp3",
       {true, 1, "Version one zero", "Café Müller", "Album", "1999",
        "A comment of thirty chars ok!!", 0, 17},
       noV2},
      {"v1_1_eyed3.mp3",
       {true, 2, "Version one one", "Artist", "Album", "2002", "Short comment", 7, 17},
       noV2},
      {"v22_crafted.mp3",
       noV1,
       {true, 2, 184, "v2.2 Title", "v2.2 Artist é", "v2.2 Album", 3, "1998", "Rock",
        "v2.2 comment"}},
      {"v23_crafted_unsync.mp3",
       noV1,
       {true, 3, 139, "Unsync ÿà test", "Artist ÿ", "Album", 2, "2000", "Rock", "ÿÿ comment"}},
      {"v23_eyed3_exthdr_crc.mp3",
       noV1,
       {true, 3, 409, "Extended header", "Artist", "Album", 4, "2002", "Rock", "Comment text"}},
      {"v23_latin1_eyed3.mp3",
       noV1,
       {true, 3, 398, "Ace of Spades", "Motörhead", "Café Müller", 3, "1980", "Rock", "Grüße"}},
      {"v23_latin1_id3v2cli_v1v2.mp3",
       {true, 2, "Straße", "Café Müller", "Album", "2001", "Hello", 3, 17},
       {true, 3, 1924, "Straße", "Café Müller", "Album", 3, "2001", "Rock", "Hello"}},
      {"v23_mutagen_long_title.mp3",
       noV1,
       // Both longer than the 250 bytes of the earlier reader, read whole.
       {true, 3, 1656, Repeated("Long title ", 300), "Artist", "", 0, "", "",
        Repeated("comment ", 260)}},
      {"v23_utf16_mutagen.mp3",
       noV1,
       {true, 3, 1298, "Überschall", "Artist One/Artist Two", "Album ü", 3, "2003", "Rock",
        "UTF-16 comment"}},
      // The footer makes the tag 150 bytes long; the size kept is the header's size plus 10.
      {"v24_crafted_footer.mp3",
       noV1,
       {true, 4, 140, "Footer title", "Footer artist", "Album", 8, "2008", "Rock", "has footer"}},
      {"v24_utf8_mutagen_default.mp3",
       noV1,
       {true, 4, 1195, "Ünïcödé title", "First/Second", "Album", 3, "2004", "Rock",
        "UTF-8 comment"}},
  };
}

class Corpus : public testing::TestWithParam<TCorpusCase> {};

TEST_P(Corpus, ReadsWhatTheFileHolds) {
  const TCorpusCase& c = GetParam();
  // A new object for each case, so that no value of an earlier file can hide one that was not
  // read.
  TMP3File track;
  track.Load(test::TestDataPath(c.File));
  const TID3v1& v1 = track.V1Tag;
  EXPECT_EQ(v1.HasTag, c.V1.Present);
  EXPECT_EQ(v1.Version, c.V1.Version);
  EXPECT_EQ(v1.Title, c.V1.Title);
  EXPECT_EQ(v1.Artist, c.V1.Artist);
  EXPECT_EQ(v1.Album, c.V1.Album);
  EXPECT_EQ(v1.Year, c.V1.Year);
  EXPECT_EQ(v1.Comment, c.V1.Comment);
  EXPECT_EQ(v1.Track, c.V1.Track);
  EXPECT_EQ(v1.Genre, c.V1.Genre);
  const TID3v2& v2 = track.V2Tag;
  EXPECT_EQ(v2.HasTag, c.V2.Present);
  EXPECT_EQ(v2.Version, c.V2.Version);
  EXPECT_EQ(v2.TagSize, c.V2.TagSize);
  EXPECT_EQ(v2.Title, c.V2.Title);
  EXPECT_EQ(v2.Artist, c.V2.Artist);
  EXPECT_EQ(v2.Album, c.V2.Album);
  EXPECT_EQ(v2.Track, c.V2.Track);
  EXPECT_EQ(v2.Year, c.V2.Year);
  EXPECT_EQ(v2.Genre, c.V2.Genre);
  EXPECT_EQ(v2.Comment, c.V2.Comment);
  // Expected of the file without tags too: the file information does not depend on a tag being
  // found.
  EXPECT_TRUE(track.FileInfo.HasFileInfo);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, testing::ValuesIn(CorpusCases()),
                         [](const testing::TestParamInfo<TCorpusCase>& info) {
                           // Cut at the first dot, so two files that differ only after it would
                           // get the same test name, which GoogleTest refuses. "v22_crafted.mp3"
                           // becomes "v22_crafted".
                           std::string name = info.param.File.substr(0, info.param.File.find('.'));
                           for (char& c : name) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names. Without the cast a negative char would be undefined
                             // behaviour in isalnum.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The ID3v1 trailer of this file names "Artist" as its artist, so the value expected here can only
// come from the file's name, with the extension taken off.
TEST(CorpusFileName, RealFileIsParsed) {
  TMP3File track;
  track.Load(test::TestDataPath("v1_1_eyed3.mp3"));
  EXPECT_EQ(track.FileInfo.Artist, "v1_1_eyed3");
}

}  // namespace
}  // namespace sorrelwright
