// What an MP3 file holds besides the values this program reads and writes: the other frames of its
// ID3v2 tag, values longer than the reader takes, what its frames could not be read from, and the
// other tags around the audio. A save drops them, so the user is told what they are before
// saving; pictures can be carried over into the new tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_reader.h"
#include "tags/audio_bounds.h"
#include "text/code_page.h"

namespace sorrelwright {

// An attached picture, as a version 2.3 APIC frame holds it.
struct TPicture {
  std::string Mime;         // "image/jpeg", "image/png", …
  std::uint8_t Type = 0;    // 3: the front cover
  std::string Description;  // UTF-8
  std::string Data;
  // The description as the old frame stored it, its encoding byte first, when a version 2.3 frame
  // can hold it as it stands and it reads as it did; empty: it is written anew from Description.
  std::string StoredDescription;
};

// A frame of the old tag that a save does not write again.
struct TOtherFrame {
  std::string Id;         // as stored: "APIC", "USLT", "PIC", …
  std::int64_t Size = 0;  // its data as stored, in bytes
  // A readable APIC or PIC frame (not encrypted or cut short), whose type and MIME type follow;
  // a save can carry it into the new tag.
  bool IsPicture = false;
  std::string Mime;
  std::uint8_t PictureType = 0;
  // Read when frames are to be kept: the frame as the new version 2.3 tag holds it, or why it
  // cannot be carried there. Pictures are carried as pictures.
  std::string Carried;
  std::string NotCarried;
};

// A value longer than the reader takes (64 KiB): a save writes it cut.
struct TCutValue {
  std::string Id;
  std::int64_t Size = 0;  // its data as stored, in bytes
};

struct TTagContents {
  std::vector<TOtherFrame> OtherFrames;
  // The pictures that can be carried into a new tag, read when asked for.
  std::vector<TPicture> Pictures;
  std::vector<TCutValue> CutValues;
  // Bytes of the ID3v2 tag that its frames could not be read from, padding not counted.
  std::int64_t UnreadBytes = 0;
  // Where the audio lies, and the tags in front of it and behind it.
  TAudioBounds Bounds;
};

// What a save is to carry from the old tag into the new one.
enum class TKeep {
  Fields,    // nothing beyond the fields: the clean tag
  Pictures,  // the pictures too
  Frames,    // every frame the save does not write itself, pictures included, as far as version
             // 2.3 has a form for it
};

// Reads what the open file holds beyond the values; the pictures' data, and the other frames'
// as the new tag would carry them, only when `keep` asks for them. Descriptions stored as single
// bytes are read in `codePage`. A malformed tag is read as far as it is sound.
TTagContents ReadTagContents(const platform::TFileReader& file, TKeep keep,
                             const TCodePage& codePage = {});
// The same on a file open for reading that is `size` bytes long; a read error is returned.
std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, TKeep keep,
                                TTagContents& contents, const TCodePage& codePage = {});
// The same, the pictures' data only with `withPictures`.
TTagContents ReadTagContents(const platform::TFileReader& file, bool withPictures,
                             const TCodePage& codePage = {});
std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, bool withPictures,
                                TTagContents& contents, const TCodePage& codePage = {});

// A short account of what a save drops, such as "cover art (212 KB), lyrics, 3 other frames";
// empty when it drops nothing. What `keep` carries into the new tag is not named; for
// TKeep::Frames the contents must have been read with it.
std::string LossSummary(const TTagContents& contents, TKeep keep);
// One line for each thing a save drops, such as "APIC: front cover, image/jpeg, 212 KB", and
// "TDRL: 20 bytes (ID3v2.3 has no form for it)" for a frame a save keeping frames cannot carry.
std::vector<std::string> LossDetails(const TTagContents& contents, TKeep keep);
// The same; `keepPictures`: the pictures go into the new tag and are not named.
std::string LossSummary(const TTagContents& contents, bool keepPictures = false);
std::vector<std::string> LossDetails(const TTagContents& contents, bool keepPictures = false);
// The frames the contents carry into the new tag (read with TKeep::Frames), pictures aside.
std::string CarriedFrames(const TTagContents& contents);

// The picture as a version 2.3 APIC frame, header included.
std::string BuildPictureFrame(const TPicture& picture);

}  // namespace sorrelwright
