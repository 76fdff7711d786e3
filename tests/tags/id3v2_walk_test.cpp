// The one walk over a tag's frames: how version 2.4 frame sizes are read (syncsafe, or plain as
// some writers store them), decided once per tag, and the same frames for the reader, the
// account of what a save drops and the pictures a save keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"
#include "id3v2_read_checks.h"
#include "tags/id3v2.h"
#include "tags/tag_contents.h"
#include "text/text.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::BigEndianBytes;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::ReadFrom;
using test::Tag;
using test::TTempFolder;
using test::WriteFileBytes;

// A version 2.4 frame whose size is stored as a plain integer: laid out as a version 2.3 frame.
std::string PlainFrame24(std::string_view id, std::string_view data) {
  return Frame23(id, data);
}

std::string Repeated(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

const std::string kImage = std::string("\xFF\xD8\xFF\xE0", 4) + Repeated("JFIF0A1B", 1000);

TTagContents ContentsOfFile(const std::string& path) {
  platform::TFileReader file;
  EXPECT_FALSE(file.Open(path));
  return ReadTagContents(file, true);
}

// Every frame size from 1 to 4096, the text of two frames of that size made of capitals, of
// hexadecimal digits or of mixed text (what a syncsafe reading of a plain size lands on), a
// picture behind them: every value reads as written, the picture whole, and the account of what
// a save drops names the picture and the comment alone.
TEST(ID3v2PlainSizes, EveryFrameSizeFrom1To4096ReadsEveryValue) {
  const std::string_view kinds[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789ABCDEF0A1B2C3D",
                                    "iTunNORM 0000ABCD Mixed Text, 7F x "};
  TTempFolder folder;
  const std::string audio = Audio(300);
  std::vector<std::string> misread;
  for (std::size_t size = 1; size <= 4096; ++size) {
    for (const std::string_view kind : kinds) {
      // A new file each time: a file cut to nothing and written again is flushed on close.
      const std::string path =
          folder / (std::to_string(size) + std::string(kind.substr(0, 1)) + ".mp3");
      const std::string title = Repeated(kind, size - 1);
      const std::string album = Repeated(kind.substr(3), size - 1);
      const std::string frames =
          PlainFrame24("TIT2", Latin1Text(title)) + PlainFrame24("TALB", Latin1Text(album)) +
          PlainFrame24("TPE1", Latin1Text("Artist")) +
          PlainFrame24("COMM", std::string("\0eng\0Comment", 12)) +
          PlainFrame24("APIC", std::string("\0image/jpeg\0\x03\0", 14) + kImage);
      // Padding after the frames, or the tag's end right after them.
      WriteFileBytes(path, Tag(4, frames, size % 2 == 0 ? 0 : 40) + audio);
      TID3v2 tag;
      tag.ReadTag(path);
      const TTagContents contents = ContentsOfFile(path);
      const bool read = tag.Title == Trim(title) && tag.Album == Trim(album) &&
                        tag.Artist == "Artist" && tag.Comment == "Comment" &&
                        contents.OtherFrames.size() == 2 && contents.OtherFrames[0].Id == "COMM" &&
                        contents.OtherFrames[1].IsPicture && contents.Pictures.size() == 1 &&
                        contents.Pictures[0].Data == kImage && contents.UnreadBytes == 0 &&
                        contents.CutValues.empty();
      if (!read) misread.push_back(std::to_string(size) + " " + std::string(kind.substr(0, 4)));
      std::remove(path.c_str());
    }
  }
  EXPECT_TRUE(misread.empty()) << misread.size() << " misread, the first: " << misread.front();
}

// Both readings walk this tag cleanly: as syncsafe, the title's 128 bytes and an artist frame
// filling its other 128; as plain, one title of 256 bytes. The syncsafe reading is taken.
TEST(ID3v2PlainSizes, WhenBothReadingsWalkCleanlyTheSyncsafeOneIsTaken) {
  const std::string artist = Frame24("TPE1", Latin1Text(std::string(117, 'A')));
  ASSERT_EQ(artist.size(), 128u);
  const std::string title = "TIT2" + std::string("\0\0\x01\0\0\0", 6) +
                            Latin1Text(std::string(127, 'T')) + artist;  // 00 00 01 00: 128 or 256
  for (const std::size_t padding : {0, 20}) {
    const test::TRead read = ReadFrom(Tag(4, title, padding) + Audio(100));
    EXPECT_EQ(read.Tag.Title, std::string(127, 'T')) << padding;
    EXPECT_EQ(read.Tag.Artist, std::string(117, 'A')) << padding;
  }
}

// Neither reading walks cleanly: the one that finds more known frames is taken, and what it
// cannot read is named.
TEST(ID3v2PlainSizes, WhenNeitherWalksCleanlyTheOneFindingMoreKnownFramesIsTaken) {
  // Plain sizes: the title, the artist and the album are found before the bytes that end the
  // walk; read as syncsafe, the title's size (200: 00 00 00 C8) is no syncsafe number at all.
  const std::string frames = PlainFrame24("TIT2", Latin1Text(std::string(199, 't'))) +
                             PlainFrame24("TPE1", Latin1Text("Band")) +
                             PlainFrame24("TALB", Latin1Text("Album")) + "junk after the frames";
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", Tag(4, frames) + Audio(100));
  TID3v2 tag;
  tag.ReadTag(folder / "a.mp3");
  EXPECT_EQ(tag.Artist, "Band");
  EXPECT_EQ(tag.Album, "Album");
  const TTagContents contents = ContentsOfFile(folder / "a.mp3");
  EXPECT_EQ(contents.UnreadBytes, 21);
  EXPECT_NE(LossSummary(contents).find("an unreadable part of the ID3v2 tag (21 bytes)"),
            std::string::npos)
      << LossSummary(contents);
}

// The size reading is decided for the whole tag, the walking rules stay those of every
// version: an identifier goes on when its first byte is a capital.
TEST(ID3v2PlainSizes, TheWalkingRulesStayForVersion24) {
  struct TCase {
    std::string Id;
    bool WalkGoesOn;
  };
  const TCase cases[] = {
      {"Txyz", true}, {std::string("T\0\0\0", 4), true}, {"tIT2", false}, {"1TIT", false}};
  for (const bool plain : {false, true}) {
    for (const TCase& c : cases) {
      // A long first frame makes the two readings differ.
      const std::string first = Latin1Text(std::string(300, 'x'));
      const std::string frames =
          (plain ? Frame23("TALB", first) : Frame24("TALB", first)) +
          (plain ? Frame23(c.Id, Latin1Text("skipped")) : Frame24(c.Id, Latin1Text("skipped"))) +
          (plain ? Frame23("TIT2", Latin1Text("Song")) : Frame24("TIT2", Latin1Text("Song")));
      EXPECT_EQ(ReadFrom(Tag(4, frames, 10)).Tag.Title, c.WalkGoesOn ? "Song" : "")
          << c.Id << (plain ? " plain" : " syncsafe");
    }
  }
}

// A header that flags an extended header it does not have: the frames follow the header, as
// other readers take them; a real extended header is still passed over.
TEST(ID3v2ExtendedHeader, AFlagWithoutTheHeaderIsReadPast) {
  const std::string frames =
      Frame24("TIT2", Latin1Text("Title")) + Frame24("PRIV", std::string("owner\0data", 10));
  const std::string extended24 = test::SyncSafe32(6) + std::string("\x01\0", 2);
  const std::string extended23 = BigEndianBytes(6, 4) + std::string(6, '\0');
  struct TCase {
    const char* Name;
    std::string File;
  };
  const TCase cases[] = {
      {"2.4 without", Tag(4, frames, 10, 0x40)},
      {"2.3 without", Tag(3, Frame23("TIT2", Latin1Text("Title")), 10, 0x40)},
      {"2.4 with", Tag(4, extended24 + frames, 10, 0x40)},
      {"2.3 with", Tag(3, extended23 + Frame23("TIT2", Latin1Text("Title")), 10, 0x40)},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ReadFrom(c.File + Audio(64)).Tag.Title, "Title") << c.Name;
  }
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", cases[0].File + Audio(64));
  const TTagContents contents = ContentsOfFile(folder / "a.mp3");
  ASSERT_EQ(contents.OtherFrames.size(), 1u);
  EXPECT_EQ(contents.OtherFrames[0].Id, "PRIV");
}

}  // namespace
}  // namespace sorrelwright
