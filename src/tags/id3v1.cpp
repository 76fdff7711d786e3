/*
 * Reads, decodes and removes the 128-byte tag that ReadAudioBounds finds near the end of a file.
 * Reading copies the trailer's bytes into a fixed array, and Decode cuts that array into fields at
 * fixed offsets, converting text through the given code page. The layout version decides whether
 * the comment gives up its last two bytes to a track number, so it is settled before the comment
 * is read. Removal leaves the object's fields alone and rebuilds the file through
 * platform::RewriteFile.
 */
#include "tags/id3v1.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/rewrite.h"
#include "tags/audio_bounds.h"
#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

// The position in this table is the genre byte stored in files, so entries must keep their order
// and their spelling is what GenreText returns.
const std::array<const char*, 148> GenreNames = {
    // 0-79: the genres of the original trailer layout
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // 80-147: the widespread extension
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Trash Metal", "Anime", "JPop", "Synthpop"};

namespace {

constexpr std::size_t kTrailerSize = 128;

// One text field of the trailer: up to its first zero byte, less its trailing filler.
std::string_view FieldBytes(const TID3v1::TTrailer& trailer, std::size_t offset,
                            std::size_t length) {
  // The view points into the trailer and is valid only as long as the trailer is. A field that
  // fills its whole length has no zero byte; find then gives npos and substr keeps everything.
  std::string_view bytes(reinterpret_cast<const char*>(trailer.data()) + offset, length);
  bytes = bytes.substr(0, bytes.find('\0'));
  return RightTrimmedView(bytes);
}

// A text field as UTF-8 in place of the field's old text.
void ReadField(const TID3v1::TTrailer& trailer, std::size_t offset, std::size_t length,
               const TCodePage& codePage, std::string& field) {
  field.clear();
  codePage.Append(field, FieldBytes(trailer, offset, length));
}

// Offset and length of the comment in the trailer's layout.
std::pair<std::size_t, std::size_t> CommentField(std::uint8_t version) {
  // Both layouts start the comment at 97. With 28 bytes it ends at 124, leaving 125 as the
  // separator and 126 for the track; with 30 it runs through 126.
  return {97, version == 2 ? 28 : 30};
}

bool StartsWithTag(const TID3v1::TTrailer& trailer) {
  return trailer[0] == 'T' && trailer[1] == 'A' && trailer[2] == 'G';
}

bool CopyTrailer(const TAudioBounds& bounds, TID3v1::TTrailer& trailer) {
  // The array has a fixed size, so any other length is refused before the copy could overrun it or
  // fill it partly.
  if (bounds.TrailerBytes.size() != kTrailerSize) return false;
  std::copy(bounds.TrailerBytes.begin(), bounds.TrailerBytes.end(), trailer.begin());
  return true;
}

}  // namespace

void TID3v1::Clear() {
  HasTag = false;
  Version = 1;
  Title.clear();
  Artist.clear();
  Album.clear();
  Year.clear();
  Comment.clear();
  Track = 0;
  // 255 lies beyond the 148 names, so GenreText gives an empty text for a cleared tag.
  Genre = 255;
}

bool TID3v1::ReadTag(const std::string& path, const TCodePage& codePage) {
  Clear();
  platform::TFileReader file;
  // Open returns an error code, which is true on failure; the fields have already been cleared by
  // then.
  if (file.Open(path)) return false;
  return ReadTag(file, codePage);
}

// True means the file could be examined, not that it has a tag: without a trailer the zero-filled
// array reaches Decode, which finds no "TAG" and leaves HasTag false. Files shorter than 128 bytes
// give false.
bool TID3v1::ReadTag(const platform::TFileReader& file, const TCodePage& codePage) {
  Clear();
  if (!file.IsOpen() || file.Size() < static_cast<std::int64_t>(kTrailerSize)) return false;
  TAudioBounds bounds;
  if (ReadAudioBounds(file, bounds)) return false;
  TTrailer trailer{};
  if (bounds.Trailer() != nullptr && !CopyTrailer(bounds, trailer)) return false;
  Decode(trailer, codePage);
  return true;
}

void TID3v1::Decode(const TTrailer& trailer, const TCodePage& codePage) {
  Clear();
  if (!StartsWithTag(trailer)) return;
  HasTag = true;
  Version = TrailerVersion(trailer);
  ReadField(trailer, 3, 30, codePage, Title);
  ReadField(trailer, 33, 30, codePage, Artist);
  ReadField(trailer, 63, 30, codePage, Album);
  ReadField(trailer, 93, 4, codePage, Year);
  // Taken from the version just set, so the order of these two steps matters.
  const auto [commentAt, commentLength] = CommentField(Version);
  ReadField(trailer, commentAt, commentLength, codePage, Comment);
  // In version 1 this byte is the comment's last character, so Track stays 0.
  if (Version == 2) Track = trailer[126];
  Genre = trailer[127];
}

std::optional<TCodePage> SuggestTrailerCodePage(const TID3v1::TTrailer& trailer,
                                                const TCodePage& chosen) {
  if (!StartsWithTag(trailer)) return std::nullopt;
  const auto [commentAt, commentLength] = CommentField(TrailerVersion(trailer));
  // The year is left out of the samples; the comment is cut by version so that a track byte is not
  // taken for text.
  return SuggestCodePage(
      {FieldBytes(trailer, 3, 30), FieldBytes(trailer, 33, 30), FieldBytes(trailer, 63, 30),
       FieldBytes(trailer, commentAt, commentLength)},
      chosen);
}

bool TID3v1::StripTag(const std::string& path) const {
  platform::TFileReader file;
  if (file.Open(path) || file.Size() < static_cast<std::int64_t>(kTrailerSize)) return false;
  TAudioBounds bounds;
  if (ReadAudioBounds(file, bounds)) return false;
  // Nothing to remove counts as success, and the file is not rewritten.
  if (bounds.Trailer() == nullptr) return true;
  // The file is rebuilt without the tag rather than cut: a cut would shorten every hard link of
  // it too, and a second cut of a file whose trailer is gone would take audio.
  const auto error = platform::RewriteFile(
      path, [](const platform::TFile& old, std::int64_t size, platform::TRewritePlan& plan) {
        TAudioBounds now;
        // The bounds are measured again on the file the rewrite holds open, because the first look
        // went through a separate open and its offsets may no longer apply.
        if (auto error = ReadAudioBounds(old, size, now)) return error;
        // Keeps the whole file if the trailer has gone since the first look.
        plan.KeepTo = size;
        const TTagBlock* trailer = now.Trailer();
        if (trailer == nullptr) return std::error_code();
        plan.KeepTo = trailer->Offset;
        // Bytes behind the trailer are carried over. With a trailer at 5000 in a file of 5200
        // bytes, KeepTo is 5000 and the tail is read from 5128 to 5200.
        return platform::ReadOldBytes(old, trailer->Offset + trailer->Size, size, plan.Tail);
      });
  return !error;
}

std::string TID3v1::GenreText() const {
  // Genre 17 gives "Rock"; 148 and above give an empty text.
  return Genre < GenreNames.size() ? GenreNames[Genre] : "";
}

std::uint8_t TrailerVersion(const TID3v1::TTrailer& trailer) {
  const unsigned char end = trailer[125];
  const unsigned char track = trailer[126];
  // Byte 125 must be a zero or a space, and byte 126 must differ from that filler. Bytes 0 and 5
  // mean version 2 with track 5; two zeros or two spaces are just the padding of a 30-byte
  // comment, so version 1.
  if ((end == 0 && track != 0) || (end == ' ' && track != ' ')) return 2;
  return 1;
}

bool ReadTrailer(const platform::TFileReader& file, TID3v1::TTrailer& trailer) {
  TAudioBounds bounds;
  // Unlike ReadTag, a file without a trailer gives false here, and `trailer` is then left
  // untouched.
  if (!file.IsOpen() || ReadAudioBounds(file, bounds) || bounds.Trailer() == nullptr) return false;
  return CopyTrailer(bounds, trailer);
}

bool ReadTrailer(const std::string& path, TID3v1::TTrailer& trailer) {
  platform::TFileReader file;
  if (file.Open(path)) return false;
  return ReadTrailer(file, trailer);
}

}  // namespace sorrelwright
