// The inner steps of the ID3v2 reader and writer: the header, the walk over the frames, the
// decoding of their texts, and the replacement of a file's tag. Only the tags layer and its tests
// use them; the rest of the program goes through TID3v2.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_reader.h"
#include "platform/rewrite.h"
#include "tags/id3v2.h"
#include "text/code_page.h"

namespace sorrelwright {

// The seven frames read and written, in the order of TagInfo::Values.
extern const std::array<std::string_view, 7> FrameIDs;
enum TFrameSlot {
  kTitleSlot,
  kArtistSlot,
  kAlbumSlot,
  kTrackSlot,
  kYearSlot,
  kGenreSlot,
  kCommentSlot
};

struct TagInfo {
  std::array<unsigned char, 10> Header{};
  std::int64_t FileSize = 0;
  // Reader: the raw data of each frame (whole up to 64 KiB), encoding byte first.
  // Writer: the UTF-8 text of each frame's value.
  std::array<std::string, 7> Values;
};

// The slot of a frame the reader takes a value from in a tag of `version`: a TFrameSlot, or one
// beyond them for the year of the other version; -1 for every other frame.
int SlotOfFrame(std::uint8_t version, std::string_view id);

bool ProbeHeader(const platform::TFileReader& file, TagInfo& info);
bool ProbeHeader(const std::string& path, TagInfo& info);
// Size of the whole tag from the header's full-value size bytes plus 10; 0 when it exceeds the
// file.
std::int32_t TagSizeOf(const TagInfo& info);
std::uint32_t BigEndian32(std::uint32_t value);
// Walks the frames of the tag and fills info.Values with their raw data.
void ReadFrames(const platform::TFileReader& file, TagInfo& info);
void StoreFrameValue(std::string_view id, std::string value, TagInfo& info);
std::int32_t TrackFromText(std::string_view text);
// The genre of a trimmed text: the name of the genre table for "(n)" or "n" alone (n an index of
// the table); otherwise what follows the last ")".
std::string GenreFromText(std::string_view text);
// Decodes a text frame's raw data (encoding byte first) to UTF-8, untrimmed; the values of a
// frame that holds several stay apart by zero bytes.
std::string DecodeTextFrame(std::string_view data, const TCodePage& codePage = {});
// Decodes a comment frame's raw data to its text (without its language and description),
// untrimmed.
std::string DecodeCommentFrame(std::string_view data, const TCodePage& codePage = {});

// Fills the 10 header bytes for the values in info (UTF-8 texts, encoded as WriteTag does).
void BuildHeader(TagInfo& info);
// Puts `tag` in front of what follows the file's old ID3v2 tag, in a new file that takes the old
// one's place (platform::RewriteFile).
bool ReplaceTag(const std::string& path, std::string_view tag, std::error_code* error = nullptr);
// What becomes of the other tags when a file's ID3v2 tag is replaced: kept, or dropped, so that
// the new file holds the new tag and the audio alone (ReadAudioBounds): the ID3v1, APEv2,
// Lyrics3v2 and ID3v2 tags behind the audio go, and so do ID3v2 tags behind the first one.
enum class TTrailerRule { Keep, Drop };
// ReplaceTag with the choice of the trailer; `held`, when given, receives the new file, still
// locked.
std::error_code ReplaceTag(const std::string& path, std::string_view tag, TTrailerRule trailer,
                           platform::TFile* held = nullptr,
                           const TTagRewriteOptions* options = nullptr);

}  // namespace sorrelwright
