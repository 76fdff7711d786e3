// The ID3v2 tag at the start of an MP3 file: its layout, the reader of the seven fields this
// program uses, and the writer of a fresh version 2.3 tag.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_reader.h"
#include "text/code_page.h"

namespace sorrelwright {

// The comment every file this program saves carries; the list filter and the panel recognise a
// saved file by it.
inline constexpr std::string_view kSavedMarker = "Sorrelwright";

// What a save adds to a rewrite (tags/tag_rewrite.h).
struct TTagRewriteOptions;

// The fields of an ID3v2 tag, for telling which of them the code page of ReadTag decoded.
enum class TV2Field { Title, Artist, Album, Track, Year, Genre, Comment };

class TID3v2 {
 public:
  TID3v2() { Clear(); }

  void Clear();
  // Fills the fields from the tag of the file, text in encoding 0 read in `codePage` (by default
  // Windows-1252, which holds Latin-1); false when it cannot be opened or has fewer than 10
  // bytes. Whether a tag was found is told by HasTag.
  bool ReadTag(const std::string& path, const TCodePage& codePage = {});
  bool ReadTag(const platform::TFileReader& file, const TCodePage& codePage = {});
  // The same for a list line: title, artist, album, track and genre; year and comment are left
  // empty, and their frames are neither copied nor decoded.
  bool ReadListFields(const platform::TFileReader& file, const TCodePage& codePage = {});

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
  std::string Comment;  // the comment's text, without its language and description
  // The fields whose text the code page of ReadTag made other than Windows-1252 would have: a
  // bit for each TV2Field.
  std::uint8_t CodePageFields = 0;

  bool ReadThroughCodePage(TV2Field field) const {
    return (CodePageFields & (1u << static_cast<unsigned>(field))) != 0;
  }
  void MarkReadThroughCodePage(TV2Field field) {
    CodePageFields |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(field));
  }

 private:
  bool Read(const platform::TFileReader& file, const TCodePage& codePage, bool listFieldsOnly);
};

// The largest tag body the header's four 7-bit size bytes hold.
inline constexpr std::size_t kMaxTagBody = (std::size_t{1} << 28) - 1;

}  // namespace sorrelwright
