// A save that keeps the rest of the old tag: every frame it does not write is carried into the
// new version 2.3 tag, converted from versions 2.2 and 2.4, or dropped and named.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "library/save_track.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::Tag;

// Text frame data in encoding 3 (UTF-8), values apart by zero bytes.
std::string Utf8Text(std::string_view text) {
  // Values with zero bytes inside must be passed as a std::string of given length; from a plain
  // literal the view would end at the first zero.
  return '\x03' + std::string(text);
}

// A save that keeps frames and empties the album the old tags all have.
TSaveResult SaveKeepingFrames(const std::string& path) {
  TSaveRequest request;
  request.Path = path;
  request.Rename = false;
  request.KeepFrames = true;
  // An empty field means that the old value goes, not that it stays: TALB in an old tag must not
  // be carried over just because no new album is written.
  request.Fields = {
      .Title = "New", .Artist = "Band", .Album = "", .Year = "2001", .Genre = "", .Track = ""};
  TMP3File track;
  return SaveTrack(request, track);
}

// The fields and the marker must match the request in SaveKeepingFrames. The carried frames are
// passed in as finished bytes, so their order is checked along with their content.
std::string ExpectedTagCarrying(const std::string& carried) {
  TID3v2 tag;
  tag.SetTitle("New");
  tag.SetArtist("Band");
  tag.SetYear("2001");
  tag.SetComment(kSavedMarker);
  return tag.BuildTag(carried);
}

TEST(SaveKeepFrames, Version23FramesCarriedAsTheyAreButTheFieldsAndTheComment) {
  test::TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string picture =
      Frame23("APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(500, 'j'));
  // The COMM frame here has the description iTunNORM, which makes it a different comment from the
  // one with an empty description in the old tag below. Only the latter gives way to the marker,
  // so this one has to survive.
  const std::string kept =
      Frame23("TPE2", Latin1Text("Various")) + Frame23("TPOS", Latin1Text("1/2")) +
      Frame23("TXXX", Latin1Text(std::string("REPLAYGAIN_TRACK_GAIN\0-6.5 dB", 29))) +
      Frame23("COMM", std::string("\0engiTunNORM\0 0000 0001", 23)) +
      Frame23("USLT", std::string("\0eng\0la la la", 13));
  const std::string audio = Audio(4000);
  test::WriteFileBytes(
      path, Tag(3, Frame23("TIT2", Latin1Text("Old")) + Frame23("TALB", Latin1Text("Old Album")) +
                       picture + Frame23("COMM", std::string("\0eng\0my note", 12)) + kept) +
                audio + test::Trailer({"Old", "", "", "", "", -1, 255}));
  const TSaveResult result = SaveKeepingFrames(path);
  ASSERT_TRUE(result.Saved) << result.WriteError;
  // The emptied album is gone, not kept from the old tag; the picture comes first.
  EXPECT_EQ(test::ReadFileBytes(path), ExpectedTagCarrying(picture + kept) + audio);
  // TIT2 and TALB are not named although they are gone: the save answers for those fields itself,
  // even when it leaves one empty. The lost comment counts 12 bytes: encoding, language, one zero
  // and "my note".
  ASSERT_EQ(result.Dropped.size(), 2u);
  EXPECT_EQ(result.Dropped[0], "COMM: 12 bytes (the comment the marker takes the place of)");
  EXPECT_EQ(result.Dropped[1], "ID3v1 tag at the end of the audio: 128 bytes");
}

TEST(SaveKeepFrames, Version24TextsConvertedAndFramesWithoutAFormNamed) {
  test::TTempFolder folder;
  const std::string path = folder / "song.mp3";
  // Each frame takes a different way: two values in one text, a text that fits Latin-1, one that
  // does not, a full date, frames without a version 2.3 counterpart, texts with descriptions, and
  // one whose flag 0x4000 asks for it to be dropped when the tag changes.
  const std::string frames =
      Frame24("TIT2", Utf8Text("Old")) + Frame24("TPE2", Utf8Text(std::string("Ann\0Bob", 7))) +
      Frame24("TCOM", Utf8Text("Zo\xC3\xAB")) +
      Frame24("TPE3", Utf8Text("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE")) +
      Frame24("TDOR", Utf8Text("1999-02-03")) + Frame24("TDRL", Utf8Text("2000-01-01")) +
      Frame24("TSOP", Utf8Text("Band, The")) +
      Frame24("TXXX", Utf8Text(std::string("REPLAYGAIN_TRACK_GAIN\0-6.5 dB", 29))) +
      Frame24("COMM", Utf8Text(std::string("engiTunNORM\0 0001", 17))) +
      Frame24("TENC", Utf8Text("Encoder"), 0x4000) + Frame24("TALB", Utf8Text("Old Album"));
  const std::string audio = Audio(3000);
  test::WriteFileBytes(path, Tag(4, frames) + audio);
  const TSaveResult result = SaveKeepingFrames(path);
  ASSERT_TRUE(result.Saved) << result.WriteError;
  // "Кино" as UTF-16LE with its mark.
  const std::string kino =
      test::Bytes({0x01, 0xFF, 0xFE, 0x1A, 0x04, 0x38, 0x04, 0x3D, 0x04, 0x3E, 0x04});
  // Several values are joined by a slash, so "Ann" and "Bob" become "Ann/Bob". Text goes to
  // Latin-1 where it fits, as with the single byte EB for ë, and otherwise to UTF-16 with a mark.
  // TDOR becomes TORY, which holds just the year: 1999-02-03 gives 1999. The rest keep the old
  // tag's order.
  const std::string carried =
      Frame23("TPE2", Latin1Text("Ann/Bob")) + Frame23("TCOM", Latin1Text("Zo\xEB")) +
      Frame23("TPE3", kino) + Frame23("TORY", Latin1Text("1999")) +
      Frame23("TXXX", Latin1Text(std::string("REPLAYGAIN_TRACK_GAIN\0-6.5 dB", 29))) +
      Frame23("COMM", std::string("\0engiTunNORM\0 0001", 18));
  EXPECT_EQ(test::ReadFileBytes(path), ExpectedTagCarrying(carried) + audio);
  // The sizes are those of the old data with its encoding byte: "2000-01-01" is 10 + 1 = 11 bytes.
  // The reason in brackets tells a frame that cannot be expressed from one that its own flag
  // condemns.
  const std::vector<std::string> dropped = {"TDRL: 11 bytes (ID3v2.3 has no form for it)",
                                            "TSOP: 10 bytes (ID3v2.3 has no form for it)",
                                            "TENC: 8 bytes (marked to go when the tag changes)"};
  EXPECT_EQ(result.Dropped, dropped);
}

TEST(SaveKeepFrames, Version22NamesBecomeVersion23Names) {
  test::TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string audio = Audio(3000);
  // Every text here is in encoding 0, which version 2.3 has too, so the data passes unchanged and
  // only the three-letter names are translated.
  test::WriteFileBytes(
      path, Tag(2, Frame22("TT2", Latin1Text("Old")) + Frame22("TP2", Latin1Text("Various")) +
                       Frame22("ULT", std::string("\0eng\0words", 10)) +
                       Frame22("TDA", Latin1Text("0302")) +
                       Frame22("CRM", std::string("owner\0xyz", 9))) +
                audio);
  const TSaveResult result = SaveKeepingFrames(path);
  ASSERT_TRUE(result.Saved) << result.WriteError;
  // TP2, ULT and TDA have four-letter successors. TT2 is missing because the new title replaces
  // it, and CRM because it has no successor; only CRM is reported as a loss.
  const std::string carried = Frame23("TPE2", Latin1Text("Various")) +
                              Frame23("USLT", std::string("\0eng\0words", 10)) +
                              Frame23("TDAT", Latin1Text("0302"));
  EXPECT_EQ(test::ReadFileBytes(path), ExpectedTagCarrying(carried) + audio);
  EXPECT_EQ(result.Dropped, std::vector<std::string>{"CRM: 9 bytes (ID3v2.3 has no form for it)"});
}

}  // namespace
}  // namespace sorrelwright
