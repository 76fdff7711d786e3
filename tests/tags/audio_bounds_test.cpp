// Where the audio lies among the tags around it, in every order real files hold them, and what
// each reader of those bounds makes of them: the ID3v1 reader, the list filter, the save.
#include "tags/audio_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "library/list_filter.h"
#include "library/save_track.h"
#include "library/track.h"
#include "tags/id3v1.h"

namespace sorrelwright {
namespace {

using test::ApeTag;
using test::Audio;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::LyricsBlock;
using test::Tag;
using test::TTempFolder;
using test::WriteFileBytes;

// Builds small files as kHead, a case's Front, kAudio and its Tail, and compares what the code
// under test finds with the lists that case declares. One table, Cases(), drives three tests: the
// bounds themselves, the ID3v1 reader with the list filter, and the save. A new row therefore has
// to hold for all three. The titles "Song", "Old" and "Appended" differ, so a title read from the
// wrong tag shows. StripTag has a test of its own, outside the table.
const std::string kHead = Tag(3, Frame23("TIT2", Latin1Text("Song")), 20);
const std::string kAudio = Audio(700);

// The title has to stay "Old": the reader test compares the loaded ID3v1 title with that word.
std::string OldTrailer() {
  test::TTrailerFields fields;
  fields.Title = "Old";
  return test::Trailer(fields);
}

std::string Appended() {
  return test::TagWithFooter(Frame24("TIT2", Latin1Text("Appended")));
}

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value; after a
// failure the caller still gets the bounds as they are.
TAudioBounds BoundsOf(const std::string& path) {
  platform::TFileReader file;
  EXPECT_FALSE(file.Open(path));
  TAudioBounds bounds;
  EXPECT_FALSE(ReadAudioBounds(file, bounds));
  return bounds;
}

// Turns the blocks into names in their given order, so that a comparison checks order and count as
// well as kind, and a failure prints readable words.
std::vector<std::string> Kinds(const std::vector<TTagBlock>& blocks) {
  std::vector<std::string> kinds;
  for (const TTagBlock& block : blocks) kinds.emplace_back(BlockKindName(block.Kind));
  return kinds;
}

// Before and After are listed in file order. An empty After beside a Tail that is not empty has a
// meaning of its own: the tests then expect the whole Tail to count as audio.
struct TBoundsCase {
  const char* Name;
  std::string Front;                // after kHead, before kAudio
  std::string Tail;                 // after kAudio
  std::vector<std::string> Before;  // the tags in front of the audio, the first included
  std::vector<std::string> After;
};

// A function rather than a constant, so each test builds its own copy of the table.
std::vector<TBoundsCase> Cases() {
  const std::string second = Tag(3, Frame23("TIT2", Latin1Text("Older")), 0);
  return {
      {"nothing", "", "", {"ID3v2"}, {}},
      {"ID3v1", "", OldTrailer(), {"ID3v2"}, {"ID3v1"}},
      {"APEv2 with header, ID3v1",
       "",
       ApeTag(40, true) + OldTrailer(),
       {"ID3v2"},
       {"APEv2", "ID3v1"}},
      {"APEv2 without header", "", ApeTag(40, false), {"ID3v2"}, {"APEv2"}},
      // 131 bytes: the "TAG" of its header's "APETAGEX" is 128 bytes before the end.
      {"APEv2 of 131 bytes with header", "", ApeTag(67, true), {"ID3v2"}, {"APEv2"}},
      {"ID3v1, APEv2", "", OldTrailer() + ApeTag(40, true), {"ID3v2"}, {"ID3v1", "APEv2"}},
      {"ID3v1, APEv2 of 131 bytes",
       "",
       OldTrailer() + ApeTag(67, true),
       {"ID3v2"},
       {"ID3v1", "APEv2"}},
      {"Lyrics3v2, ID3v1",
       "",
       LyricsBlock("la la") + OldTrailer(),
       {"ID3v2"},
       {"Lyrics3v2", "ID3v1"}},
      {"Lyrics3v2, APEv2, ID3v1",
       "",
       LyricsBlock("la") + ApeTag(10, true) + OldTrailer(),
       {"ID3v2"},
       {"Lyrics3v2", "APEv2", "ID3v1"}},
      {"APEv2, Lyrics3v2, ID3v1",
       "",
       ApeTag(10, false) + LyricsBlock("la") + OldTrailer(),
       {"ID3v2"},
       {"APEv2", "Lyrics3v2", "ID3v1"}},
      {"appended ID3v2", "", Appended(), {"ID3v2"}, {"ID3v2"}},
      {"APEv2, appended ID3v2", "", ApeTag(20, true) + Appended(), {"ID3v2"}, {"APEv2", "ID3v2"}},
      {"ID3v1, appended ID3v2", "", OldTrailer() + Appended(), {"ID3v2"}, {"ID3v1", "ID3v2"}},
      {"appended ID3v2, ID3v1", "", Appended() + OldTrailer(), {"ID3v2"}, {"ID3v2", "ID3v1"}},
      {"two ID3v1 tags", "", OldTrailer() + OldTrailer(), {"ID3v2"}, {"ID3v1", "ID3v1"}},
      {"an ID3v2 tag right behind the first", second, OldTrailer(), {"ID3v2", "ID3v2"}, {"ID3v1"}},
      {"two ID3v2 tags behind the first", second + second, "", {"ID3v2", "ID3v2", "ID3v2"}, {}},
      // Claims that do not hold leave the bytes to the audio.
      {"APEv2 claiming more than the file",
       "",
       [] {
         std::string ape = ApeTag(10, false);
         ape[13] = '\x7F';
         return ape;
       }(),
       {"ID3v2"},
       {}},
      {"Lyrics3v2 without its start", "", "X" + LyricsBlock("la").substr(1), {"ID3v2"}, {}},
      {"a footer without its tag", "", Appended().substr(5), {"ID3v2"}, {}},
  };
}

TEST(AudioBounds, FindsEveryTagAroundTheAudioInEveryOrder) {
  TTempFolder folder;
  for (const TBoundsCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, kHead + c.Front + kAudio + c.Tail);
    const TAudioBounds bounds = BoundsOf(path);
    EXPECT_EQ(Kinds(bounds.Before), c.Before);
    EXPECT_EQ(Kinds(bounds.After), c.After);
    const auto start = static_cast<std::int64_t>(kHead.size() + c.Front.size());
    // No tag is expected in a Tail that has bytes, so the audio must run to the end of the file.
    // For the footer without its tag, 5 of 39 bytes are cut off and 34 remain: the start is 45 and
    // the end 45 + 700 + 34 = 779.
    const bool broken = c.After.empty() && !c.Tail.empty();
    EXPECT_EQ(bounds.Start, start);
    EXPECT_EQ(bounds.End,
              start + static_cast<std::int64_t>(kAudio.size() + (broken ? c.Tail.size() : 0)));
  }
}

// The ID3v1 tag is the one the bounds name, wherever it stands; the "has an ID3v1 tag" filter
// asks the same.
TEST(AudioBounds, TheID3v1ReaderAndTheListFilterTakeTheTagTheBoundsName) {
  TTempFolder folder;
  for (const TBoundsCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, kHead + c.Front + kAudio + c.Tail);
    // The expectation comes from the bounds and not from the table, which ties the reader and the
    // filter to the same answer.
    const bool hasTrailer = BoundsOf(path).Trailer() != nullptr;
    // A new track for each case, so no title from the case before can pass for this one.
    TMP3File track;
    track.Load(path);
    EXPECT_EQ(track.V1Tag.HasTag, hasTrailer);
    EXPECT_EQ(track.V1Tag.Title, hasTrailer ? "Old" : "");
    EXPECT_EQ(FilterDrops(TListFilter::KeepVersion1, track), !hasTrailer);
  }
}

// A save keeps exactly the audio, and names each tag it drops besides the one it replaces.
TEST(AudioBounds, ASaveKeepsTheAudioAloneAndNamesEveryTagItDrops) {
  // The tag a save is expected to write, built apart from SaveTrack; its title and artist must
  // match the request's fields below, and the comment is the marker the saved tag must carry.
  TID3v2 fresh;
  fresh.SetTitle("New");
  fresh.SetArtist("Band");
  fresh.SetComment(kSavedMarker);
  for (const TBoundsCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, kHead + c.Front + kAudio + c.Tail);
    const bool broken = c.After.empty() && !c.Tail.empty();
    TSaveRequest request;
    request.Path = path;
    // Without a rename the result stays at the path that is read back below.
    request.Rename = false;
    request.Fields.Title = "New";
    request.Fields.Artist = "Band";
    TMP3File track;
    const TSaveResult result = SaveTrack(request, track);
    ASSERT_TRUE(result.Saved) << result.WriteError;
    // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents of both files.
    EXPECT_TRUE(test::ReadFileBytes(path) == fresh.BuildTag() + kAudio + (broken ? c.Tail : ""));
    // The first tag in front is the one replaced and is not counted. With three ID3v2 tags in
    // front and none behind, 3 - 1 + 0 = 2 are dropped.
    EXPECT_EQ(result.Dropped.size(), c.Before.size() - 1 + c.After.size());
  }
}

TEST(AudioBounds, StripTagTakesTheID3v1TagOutWhereverItStands) {
  TTempFolder folder;
  const std::string path = folder / "a.mp3";
  const std::string ape = ApeTag(40, true);
  // The trailer stands between the audio and the APEv2 tag, so cutting the last 128 bytes of the
  // file would damage the wrong tag; the APEv2 bytes must move up against the audio unchanged.
  WriteFileBytes(path, kHead + kAudio + OldTrailer() + ape);
  EXPECT_TRUE(TID3v1().StripTag(path));
  EXPECT_TRUE(test::ReadFileBytes(path) == kHead + kAudio + ape);
}

}  // namespace
}  // namespace sorrelwright
