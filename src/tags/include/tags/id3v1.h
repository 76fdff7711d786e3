// The 128-byte ID3v1 trailer at the end of an MP3 file: reading it, its two layouts, the genre
// table, and leaving it out of a rewritten file. A trailer is never written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_reader.h"
#include "text/code_page.h"

namespace sorrelwright {

// Genre names by index 0 to 147; the table never changes.
extern const std::array<const char*, 148> GenreNames;

class TID3v1 {
 public:
  using TTrailer = std::array<unsigned char, 128>;

  TID3v1() { Clear(); }

  void Clear();
  // Fills the fields from the file's ID3v1 tag (the one ReadAudioBounds finds behind its audio),
  // its texts read in `codePage`; false when the file is shorter than a tag or cannot be read.
  bool ReadTag(const std::string& path, const TCodePage& codePage = {});
  // The same on a file that is already open.
  bool ReadTag(const platform::TFileReader& file, const TCodePage& codePage = {});
  // Fills the fields from the bytes of a trailer already read.
  void Decode(const TTrailer& trailer, const TCodePage& codePage = {});
  // Rewrites the file without its ID3v1 tag when it has one, whatever lies behind it (the old file
  // is never written; see platform::RewriteFile); true when it had none or it is gone.
  bool StripTag(const std::string& path) const;
  // The name of `Genre`, empty when the index has none.
  std::string GenreText() const;

  bool HasTag = false;
  std::uint8_t Version = 1;  // 1: layout 1.0, 2: layout 1.1
  std::string Title;         // texts are UTF-8, decoded from the code page read with
  std::string Artist;
  std::string Album;
  std::string Year;
  std::string Comment;
  std::uint8_t Track = 0;
  std::uint8_t Genre = 255;
};

// Layout of a trailer from its bytes 125 and 126: 2 for layout 1.1, else 1.
std::uint8_t TrailerVersion(const TID3v1::TTrailer& trailer);
// The code page in which the trailer's texts read as plausible text when they do not in
// `chosen` (SuggestCodePage); none for a file without a trailer.
std::optional<TCodePage> SuggestTrailerCodePage(const TID3v1::TTrailer& trailer,
                                                const TCodePage& chosen);
// The bytes of the file's ID3v1 tag; false when it has none or they cannot be read.
bool ReadTrailer(const platform::TFileReader& file, TID3v1::TTrailer& trailer);
bool ReadTrailer(const std::string& path, TID3v1::TTrailer& trailer);

}  // namespace sorrelwright
