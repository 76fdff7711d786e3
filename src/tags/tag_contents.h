// What an MP3 file holds besides the values this program reads and writes: the other frames of its
// ID3v2 tag and the old tags behind the audio (APEv2, Lyrics3v2). A save drops them, so the user is
// told what they are before saving; pictures can be carried over into the new tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_reader.h"

namespace sorrelwright {

// An attached picture, as a version 2.3 APIC frame holds it.
struct TPicture {
  std::string Mime;         // "image/jpeg", "image/png", …
  std::uint8_t Type = 0;    // 3: the front cover
  std::string Description;  // UTF-8
  std::string Data;
};

// A frame of the old tag that a save does not write again.
struct TOtherFrame {
  std::string Id;         // as stored: "APIC", "USLT", "PIC", …
  std::int64_t Size = 0;  // its data as stored, in bytes
  // A readable APIC or PIC frame (not compressed, encrypted or cut short), whose type and MIME
  // type follow; a save can carry it into the new tag.
  bool IsPicture = false;
  std::string Mime;
  std::uint8_t PictureType = 0;
};

// An old tag between the audio and the end of the file (or the ID3v1 trailer).
struct TEndBlock {
  std::string Kind;  // "APEv2" or "Lyrics3v2"
  std::int64_t Offset = 0;
  std::int64_t Size = 0;
};

struct TTagContents {
  std::vector<TOtherFrame> OtherFrames;
  // The pictures that can be carried into a new tag, read when asked for.
  std::vector<TPicture> Pictures;
  std::vector<TEndBlock> EndBlocks;
  bool HasTrailer = false;    // the last 128 bytes are an ID3v1 trailer
  std::int64_t AudioEnd = 0;  // where the audio ends: before the end blocks and the trailer
};

// Reads what the open file holds beyond the values; the pictures' data only with `withPictures`.
// A malformed tag is read as far as it is sound.
TTagContents ReadTagContents(const platform::TFileReader& file, bool withPictures);
// The same on a file open for reading that is `size` bytes long; a read error is returned.
std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, bool withPictures,
                                TTagContents& contents);

// Where the audio of the open file, `size` bytes long, ends: before an ID3v1 trailer and the
// APEv2 and Lyrics3v2 tags in front of it.
// A read error is returned: the end is then unknown.
std::error_code AudioEndOf(const platform::TFile& file, std::int64_t size, std::int64_t& end);

// A short account of what a save drops, such as "cover art (212 KB), lyrics, 3 other frames";
// empty when it drops nothing. `keepPictures`: the pictures go into the new tag and are not named.
std::string LossSummary(const TTagContents& contents, bool keepPictures = false);
// One line for each thing a save drops, such as "APIC: front cover, image/jpeg, 212 KB".
std::vector<std::string> LossDetails(const TTagContents& contents, bool keepPictures = false);

// The picture as a version 2.3 APIC frame, header included.
std::string BuildPictureFrame(const TPicture& picture);

}  // namespace sorrelwright
