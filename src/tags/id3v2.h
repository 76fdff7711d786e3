// The ID3v2 tag at the start of an MP3 file: its layout, the reader of the seven fields this
// program uses, and the writer of a fresh version 2.3 tag.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_reader.h"
#include "platform/rewrite.h"
#include "text/code_page.h"

namespace sorrelwright {

// The comment every file this program saves carries; the list filter and the panel recognise a
// saved file by it.
inline constexpr std::string_view kSavedMarker = "Sorrelwright";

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
  // Reader: the raw data of each frame (its first 250 bytes, zero-padded), encoding byte first.
  // Writer: the UTF-8 text of each frame's value.
  std::array<std::string, 7> Values;
};

// More of a rewrite than the new tag: a look at the plan while the old file is open (to add to
// the new tag, or to record what the rewrite drops), and one at the complete new file just
// before it takes the old one's place. A failure of either stops the rewrite.
struct TTagRewriteOptions {
  platform::TRewritePlanner Planned;
  platform::TBeforePlace BeforePlace;
};

class TID3v2 {
 public:
  TID3v2() { Clear(); }

  void Clear();
  // Fills the fields from the tag of the file, text in encoding 0 read in `codePage`; false when
  // it cannot be opened or has fewer than 10 bytes. Whether a tag was found is told by HasTag.
  bool ReadTag(const std::string& path, const TCodePage& codePage = {});
  bool ReadTag(const platform::TFileReader& file, const TCodePage& codePage = {});

  void SetTitle(std::string_view value);
  void SetArtist(std::string_view value);
  void SetAlbum(std::string_view value);
  void SetTrack(std::uint8_t value);
  void SetYear(std::string_view value);
  void SetGenre(std::string_view value);
  void SetComment(std::string_view value);
  // Rewrites the file with a fresh version 2.3 tag built from the fields, in front of what
  // followed its old tag; the fields stay as they are. The file is replaced whole or not at all
  // (see platform::RewriteFile); `error`, when given, receives the cause.
  bool WriteTag(const std::string& path, std::error_code* error = nullptr) const;
  // The same, leaving an ID3v1 trailer at the end of the file out of the new file: a save's one
  // rewrite. `held`, when given, receives the new file, still locked.
  bool WriteTagWithoutTrailer(const std::string& path, std::error_code* error = nullptr,
                              platform::TFile* held = nullptr,
                              const TTagRewriteOptions* options = nullptr) const;
  // The tag WriteTag writes, header included.
  std::string BuildTag() const;
  // The same with more whole frames (such as pictures) after the fields' frames.
  std::string BuildTag(std::string_view moreFrames) const;

  bool HasTag = false;
  std::uint8_t Version = 0;
  std::int32_t TagSize =
      0;              // whole tag, header included; 0 without a tag or when it claims too much
  std::string Title;  // texts are UTF-8
  std::string Artist;
  std::string Album;
  std::uint8_t Track = 0;
  std::string Year;
  std::string Genre;
  std::string Comment;
};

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
// Decodes a comment frame's raw data to its description, a zero byte and its text, untrimmed.
std::string DecodeCommentFrame(std::string_view data, const TCodePage& codePage = {});

// How many bytes at the start of the open file belong to its old tag, for a file that ends at
// `end`: the tag's size, plus the footer of a version 2.4 tag that has one; 0 without a tag.
// A file shorter than a tag header is refused (platform::TRewriteError::TooShort).
std::error_code OldTagSize(const platform::TFile& file, std::int64_t end, std::int64_t& skip);
// The largest tag body the header's four 7-bit size bytes hold.
inline constexpr std::size_t kMaxTagBody = (std::size_t{1} << 28) - 1;

// Fills the 10 header bytes for the values in info (UTF-8 texts, encoded as WriteTag does).
void BuildHeader(TagInfo& info);
// Puts `tag` in front of what follows the file's old ID3v2 tag, in a new file that takes the old
// one's place (platform::RewriteFile).
bool ReplaceTag(const std::string& path, std::string_view tag, std::error_code* error = nullptr);
// What becomes of the old tags at the end of the file when its ID3v2 tag is replaced: kept, or
// dropped with everything after the audio (the ID3v1 trailer, APEv2 and Lyrics3v2 tags).
enum class TTrailerRule { Keep, Drop };
// ReplaceTag with the choice of the trailer; `held`, when given, receives the new file, still
// locked.
std::error_code ReplaceTag(const std::string& path, std::string_view tag, TTrailerRule trailer,
                           platform::TFile* held = nullptr,
                           const TTagRewriteOptions* options = nullptr);

}  // namespace sorrelwright
