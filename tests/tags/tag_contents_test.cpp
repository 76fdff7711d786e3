// What a file holds besides the values: the other frames of its tag, pictures, and the old tags
// at the end of the audio, and the account of what a save drops.
#include "tags/tag_contents.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using test::ApeTag;
using test::Audio;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::LyricsBlock;
using test::Tag;
using test::TTempFolder;

// Writes the bytes to a file in a folder of its own, opens it and reads its contents. Open gives a
// value that counts as false when it succeeds, hence EXPECT_FALSE; an ASSERT could not stand here,
// since gtest allows it only in functions that return nothing. The folder and the reader are gone
// when this returns, so the tests look only at what the result itself holds.
TTagContents ContentsOf(const std::string& bytes, bool withPictures = true) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  test::WriteFileBytes(path, bytes);
  platform::TFileReader file;
  EXPECT_FALSE(file.Open(path));
  return ReadTagContents(file, withPictures);
}

// APIC data in version 2.3/2.4: encoding, MIME type, picture type, description, image.
std::string ApicData(std::string_view mime, char type, std::string_view image) {
  // The zero bytes are added as single characters because a literal "\0" would count as an empty C
  // string and add nothing. The leading zero is the encoding byte for Latin-1. For "image/jpeg"
  // and an 8-byte image the data is 1 + 10 + 1 + 1 + 5 + 1 + 8 = 27 bytes.
  return std::string(1, '\0') + std::string(mime) + '\0' + type + "Cover" + '\0' +
         std::string(image);
}

// A version 2.3 frame in a tag that is unsynchronised as a whole: its size counts the bytes
// before the zero byte is put after every 0xFF.
std::string UnsynchronisedFrame23(std::string_view id, std::string_view data) {
  // An image starting FF D8 FF 00 is stored as FF 00 D8 FF 00 00, so the reader has to take out
  // one zero after each FF and keep the image's own.
  std::string stored;
  for (const char c : data) {
    stored.push_back(c);
    if (c == '\xFF') stored.push_back('\0');
  }
  // The size comes from data, not from stored: a 27-byte picture frame whose image holds two FF
  // bytes says 27 but takes 29 bytes in the tag. A reader that steps by the size before undoing
  // the zeros would stop two bytes short.
  return std::string(id) + test::BigEndianBytes(static_cast<std::uint32_t>(data.size()), 4) +
         std::string(2, '\0') + stored;
}

// Nine frames go in. The title, the artist, the year and the marker comment are written again by a
// save, so five are left, in the order of the file. Literals with zero bytes in them are given
// their length, as they would otherwise end at the first zero.
TEST(TagContents, ListsTheFramesASaveDoesNotWriteAgain) {
  const std::string image(3000, 'p');
  const std::string frames =
      Frame23("TIT2", Latin1Text("Song")) + Frame23("TPE1", Latin1Text("Band")) +
      Frame23("TYER", Latin1Text("1999")) + Frame23("APIC", ApicData("image/png", 3, image)) +
      Frame23("USLT", std::string("\0eng\0la la", 10)) +
      Frame23("COMM", std::string("\0eng\0", 5) + "Sorrelwright") +
      Frame23("COMM", std::string("\0engiTunNORM\0 0180", 18)) + Frame23("POPM", "x") +
      Frame23("PRIV", "owner");
  const TTagContents contents = ContentsOf(Tag(3, frames, 100) + Audio(500));
  ASSERT_EQ(contents.OtherFrames.size(), 5u);
  EXPECT_EQ(contents.OtherFrames[0].Id, "APIC");
  EXPECT_TRUE(contents.OtherFrames[0].IsPicture);
  EXPECT_EQ(contents.OtherFrames[0].Mime, "image/png");
  EXPECT_EQ(contents.OtherFrames[0].PictureType, 3);
  EXPECT_EQ(contents.OtherFrames[1].Id, "USLT");
  EXPECT_EQ(contents.OtherFrames[2].Id, "COMM");  // not the marker: the save replaces it
  // The picture and the lyrics are named by kind; the iTunNORM comment, POPM and PRIV make up the
  // "3 other frames".
  EXPECT_EQ(LossSummary(contents), "cover art (3 KB), lyrics, 3 other frames");
  // With true as the second argument the cover art is not counted as lost, while all the rest is
  // still named.
  EXPECT_EQ(LossSummary(contents, true), "lyrics, 3 other frames");
  const std::vector<std::string> details = LossDetails(contents);
  ASSERT_EQ(details.size(), 5u);
  EXPECT_EQ(details[0], "APIC: front cover, image/png, 3 KB");
  ASSERT_EQ(contents.Pictures.size(), 1u);
  EXPECT_EQ(contents.Pictures[0].Description, "Cover");
  EXPECT_EQ(contents.Pictures[0].Data, image);
}

// A saved file must not warn about its own frames when it is saved again, and that covers the
// marker comment too.
TEST(TagContents, AFileThisProgramSavedDropsNothing) {
  TID3v2 tag;
  tag.SetTitle("Song");
  tag.SetArtist("Band");
  tag.SetYear("1999");
  tag.SetTrack(3);
  tag.SetComment(kSavedMarker);
  const TTagContents contents = ContentsOf(tag.BuildTag() + Audio(300));
  EXPECT_TRUE(contents.OtherFrames.empty());
  EXPECT_TRUE(contents.Bounds.After.empty());
  EXPECT_EQ(LossSummary(contents), "");
  // End is the offset from the start of the file at which the audio ends. With nothing behind the
  // audio that is the tag's size plus 300, the whole file.
  EXPECT_EQ(contents.Bounds.End, static_cast<std::int64_t>(tag.BuildTag().size() + 300));
}

// The same picture in each version's own frame form reads the same.
TEST(TagContents, PicturesOfEveryVersionReadAlike) {
  // The image has an FF 00 pair of its own. The three tags that are not unsynchronised must leave
  // it alone, and the fourth must give it back after its extra zeros are removed.
  const std::string image = std::string("\xFF\xD8\xFF\x00jpeg", 8);
  struct TCase {
    const char* Name;
    std::string Tag;
  };
  // Version 2.2 names the format by three letters, and JPG has to read as image/jpeg. In the 2.4
  // case flag 0x0001 announces a data length before the data, here the 27 bytes from the encoding
  // byte to the end of the image. "\x03" and "Cover" are separate literals because C is a hex
  // digit and would join the escape. The 0x80 in the last case is the tag's flag for
  // unsynchronisation as a whole.
  const TCase cases[] = {
      {"2.2", Tag(2, Frame22("PIC", std::string("\0JPG\x03", 5) + "Cover" + '\0' + image))},
      {"2.3", Tag(3, Frame23("APIC", ApicData("image/jpeg", 3, image)))},
      {"2.4 utf-8 with data length", Tag(4, Frame24("APIC",
                                                    test::SyncSafe32(27) + "\x03image/jpeg" + '\0' +
                                                        "\x03" + "Cover" + '\0' + image,
                                                    0x0001))},
      {"2.3 unsynchronised tag",
       Tag(3, UnsynchronisedFrame23("APIC", ApicData("image/jpeg", 3, image)), 0, 0x80)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTagContents contents = ContentsOf(c.Tag + Audio(100));
    ASSERT_EQ(contents.Pictures.size(), 1u);
    EXPECT_EQ(contents.Pictures[0].Mime, "image/jpeg");
    EXPECT_EQ(contents.Pictures[0].Type, 3);
    EXPECT_EQ(contents.Pictures[0].Description, "Cover");
    EXPECT_EQ(contents.Pictures[0].Data, image);
  }
}

// A picture that cannot be read whole (a compression that does not inflate, a frame cut short)
// can only be dropped.
TEST(TagContents, BrokenOrCutPicturesAreOtherFramesNotPictures) {
  // Flag 0x0080 marks a compressed 2.3 frame: four bytes give the inflated size, 9, and "xyzzy" is
  // no zlib stream. The second frame ends right after its MIME type, with no closing zero, picture
  // type or description.
  const std::string frames = Frame23("APIC", std::string("\0\0\0\x09xyzzy", 9), 0x0080) +
                             Frame23("APIC", std::string("\0image/png", 10));
  const TTagContents contents = ContentsOf(Tag(3, frames) + Audio(100));
  ASSERT_EQ(contents.OtherFrames.size(), 2u);
  EXPECT_FALSE(contents.OtherFrames[0].IsPicture);
  EXPECT_FALSE(contents.OtherFrames[1].IsPicture);
  EXPECT_TRUE(contents.Pictures.empty());
  // Even when pictures are kept, these two count as lost, because there is no picture to carry
  // over.
  EXPECT_EQ(LossSummary(contents, true), "2 other frames");
}

// Each tail goes behind the same tag and audio, so the end of the audio must come out the same
// whatever follows it. Blocks can be found only from the end of the file backwards, one after the
// other, which is why both orders of APE and lyrics are tried.
TEST(TagContents, FindsTheOldTagsBehindTheAudioInEitherOrder) {
  const std::string head = Tag(3, Frame23("TIT2", Latin1Text("Song")));
  const std::string audio = Audio(700);
  test::TTrailerFields fields;
  fields.Title = "Old";
  const std::string trailer = test::Trailer(fields);
  const std::string ape = ApeTag(40, true);
  const std::string lyrics = LyricsBlock("la la la");
  const auto audioEnd = static_cast<std::int64_t>(head.size() + audio.size());
  struct TCase {
    const char* Name;
    std::string Tail;
    std::vector<std::string> Kinds;
    bool Trailer;
  };
  // Kinds lists the blocks in the order they have in the file. The ID3v1 trailer is not in it but
  // has its own flag.
  const TCase cases[] = {
      {"nothing", "", {}, false},
      {"trailer only", trailer, {}, true},
      {"ape before the trailer", ape + trailer, {"APEv2"}, true},
      {"ape at the very end", ape, {"APEv2"}, false},
      {"ape without header", ApeTag(10, false) + trailer, {"APEv2"}, true},
      {"lyrics before the trailer", lyrics + trailer, {"Lyrics3v2"}, true},
      {"lyrics then ape", lyrics + ape + trailer, {"Lyrics3v2", "APEv2"}, true},
      {"ape then lyrics", ape + lyrics + trailer, {"APEv2", "Lyrics3v2"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTagContents contents = ContentsOf(head + audio + c.Tail);
    EXPECT_EQ(contents.Bounds.Trailer() != nullptr, c.Trailer);
    EXPECT_EQ(contents.Bounds.End, audioEnd);
    std::vector<std::string> kinds;
    for (const TTagBlock& block : contents.Bounds.After) {
      // The trailer is left out here because the Trailer() check above already covers it.
      if (block.Kind != TBlockKind::ID3v1) kinds.push_back(BlockKindName(block.Kind));
    }
    EXPECT_EQ(kinds, c.Kinds);
  }
  const TTagContents both = ContentsOf(head + audio + lyrics + ape + trailer);
  EXPECT_EQ(LossSummary(both), "Lyrics3v2 tag, APEv2 tag, ID3v1 tag");
}

// Claims that do not hold leave the audio alone.
TEST(TagContents, BrokenEndBlocksAreAudio) {
  // Each tail looks like the end of a known block but fails a check. The lyrics block has lost the
  // first letter of its opening mark, "123456LYRICS200" claims 123456 bytes in a file of a few
  // hundred, and a bare "APETAGEX" is 8 bytes where an APE footer takes 32.
  const std::string head = Tag(3, Frame23("TIT2", Latin1Text("Song")));
  const std::string audio = Audio(300);
  std::string hugeApe = ApeTag(10, false);
  hugeApe[12] = '\xFF';  // claims more than the file holds
  hugeApe[13] = '\xFF';
  std::string lyricsWithoutBegin = LyricsBlock("la");
  lyricsWithoutBegin[0] = 'X';
  const std::string tails[] = {hugeApe, lyricsWithoutBegin, "123456LYRICS200", "APETAGEX"};
  for (const std::string& tail : tails) {
    const TTagContents contents = ContentsOf(head + audio + tail);
    EXPECT_TRUE(contents.Bounds.After.empty());
    // The tail counts as audio to its last byte, so a save would not cut anything off on a false
    // claim.
    EXPECT_EQ(contents.Bounds.End,
              static_cast<std::int64_t>(head.size() + audio.size() + tail.size()));
  }
}

// The TXXX frame has just its 10-byte header: the id, a size of 5000 and "ab" in the place of the
// flags. None of the bytes it claims are there.
TEST(TagContents, MalformedTagsAreReadAsFarAsTheyAreSound) {
  // A frame whose size runs past the tag ends the walk; what came before it stands.
  const std::string frames =
      Frame23("PRIV", "first") + "TXXX" + test::BigEndianBytes(5000, 4) + "ab";
  const TTagContents contents = ContentsOf(Tag(3, frames) + Audio(50));
  ASSERT_EQ(contents.OtherFrames.size(), 1u);
  EXPECT_EQ(contents.OtherFrames[0].Id, "PRIV");
  // An empty file and one that ends after "ID3", before a whole 10-byte tag header, give no frames
  // and no failure. Ten bytes of bare audio end at 10.
  EXPECT_TRUE(ContentsOf("").OtherFrames.empty());
  EXPECT_TRUE(ContentsOf("ID3").OtherFrames.empty());
  EXPECT_EQ(ContentsOf(Audio(10)).Bounds.End, 10);
}

// A tag of only the frames whose values a save writes again drops nothing: each of them, in
// each version, with the comment this program writes.
TEST(TagContents, ATagOfOnlyTheFieldsReadDropsNothing) {
  // Frame builds a frame in the form of its version. A function pointer carries no default
  // arguments, so each call has to pass the flags.
  struct TVersion {
    std::uint8_t Version;
    std::vector<std::string> Ids;
    std::string (*Frame)(std::string_view, std::string_view, std::uint16_t);
  };
  // Frame22 takes no flags, as 2.2 frames have none. The lambda drops the third argument, and
  // having no captures it converts to the function pointer.
  const auto frame22 = [](std::string_view id, std::string_view data, std::uint16_t) {
    return Frame22(id, data);
  };
  // The lists for 2.3 and 2.4 hold both TYER and TDRC, since the year is read from either. In the
  // joined tag both are present, and neither may be named as lost.
  const TVersion versions[] = {
      {2, {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO"}, frame22},
      {3, {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "TDRC"}, Frame23},
      {4, {"TIT2", "TPE1", "TALB", "TRCK", "TDRC", "TCON", "TYER"}, Frame24},
  };
  for (const TVersion& v : versions) {
    const std::string marker = std::string("\0eng\0", 5) + std::string(kSavedMarker);
    std::string all = v.Frame(v.Version == 2 ? "COM" : "COMM", marker, 0);
    for (const std::string& id : v.Ids) {
      const std::string one = v.Frame(id, Latin1Text("7"), 0);
      // Each frame is tried alone first, so a failure names its id. "7" will do as a text, a track
      // number and a genre index alike.
      EXPECT_EQ(LossDetails(ContentsOf(Tag(v.Version, one) + Audio(50))).size(), 0u) << id;
      all += one;
    }
    const TTagContents contents = ContentsOf(Tag(v.Version, all, 30) + Audio(50));
    EXPECT_EQ(LossSummary(contents), "") << int(v.Version);
  }
}

// A value longer than the reader takes is saved cut: it is named.
TEST(TagContents, AValueLongerThan64KiBIsNamedAsCut) {
  // The encoding byte makes 70001 bytes of the 70000 letters. That is 68.4 KB and is shown as 68,
  // while the 3000-byte picture further up, 2.9 KB, is shown as 3: sizes are rounded to the
  // nearest KB. The short TPE1 is there to show that only the long value is named.
  const std::string title = Latin1Text(std::string(70000, 't'));
  const TTagContents contents =
      ContentsOf(Tag(3, Frame23("TIT2", title) + Frame23("TPE1", Latin1Text("Band"))) + Audio(50));
  ASSERT_EQ(contents.CutValues.size(), 1u);
  EXPECT_EQ(contents.CutValues[0].Id, "TIT2");
  EXPECT_EQ(contents.CutValues[0].Size, 70001);
  EXPECT_EQ(LossDetails(contents), std::vector<std::string>{"TIT2: cut to 64 KB of its 68 KB"});
  EXPECT_EQ(LossSummary(contents), "1 value cut to 64 KB");
}

// A frame of a field that the reader does not take its value from is dropped like any other:
// one it cannot read, and one a later frame of the field replaces.
TEST(TagContents, FieldFramesTheReaderDoesNotTakeAreNamed) {
  // Flag 0x0040 marks an encrypted 2.3 frame, with the method byte 0x80 before the data. Of the
  // two TALB frames one is used and one is listed, so the id appears once; TYER is read and does
  // not appear.
  const std::string frames = Frame23("TIT2", "\x80" + Latin1Text("Secret"), 0x0040) +
                             Frame23("TPE1", std::string("\0\0\0\x09xyzzy", 9), 0x0080) +
                             Frame23("TALB", Latin1Text("First")) +
                             Frame23("TALB", Latin1Text("Second")) +
                             Frame23("TYER", Latin1Text("1999"));
  const TTagContents contents = ContentsOf(Tag(3, frames) + Audio(50));
  std::vector<std::string> ids;
  for (const TOtherFrame& frame : contents.OtherFrames) ids.push_back(frame.Id);
  EXPECT_EQ(ids, (std::vector<std::string>{"TIT2", "TPE1", "TALB"}));
}

// The frame built for a picture has to read back as the same picture. The first description fits
// in Latin-1 and the second does not, so both ways of storing a description are covered.
TEST(TagContents, PictureFrameRoundTrips) {
  struct TCase {
    const char* Name;
    std::string Description;
  };
  for (const TCase& c :
       {TCase{"latin1", "Caf\xC3\xA9"}, TCase{"utf16", "\xE6\x9D\xB1\xE4\xBA\xAC"}}) {
    SCOPED_TRACE(c.Name);
    // The image holds a zero byte and ends in FF, so a reader that stopped at a zero would lose
    // its end.
    const TPicture picture{.Mime = "image/png",
                           .Type = 4,
                           .Description = c.Description,
                           .Data = std::string("\x89PNG\0\xFF", 6),
                           .StoredDescription = {}};
    const TTagContents contents = ContentsOf(Tag(3, BuildPictureFrame(picture)) + Audio(20));
    ASSERT_EQ(contents.Pictures.size(), 1u);
    EXPECT_EQ(contents.Pictures[0].Mime, picture.Mime);
    EXPECT_EQ(contents.Pictures[0].Type, picture.Type);
    EXPECT_EQ(contents.Pictures[0].Description, picture.Description);
    EXPECT_EQ(contents.Pictures[0].Data, picture.Data);
  }
}

}  // namespace
}  // namespace sorrelwright
