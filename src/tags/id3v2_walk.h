// The one walk over the frames of the ID3v2 tag at the start of a file. The reader of the fields,
// the account of what a save drops and the pictures a save keeps all go through it, so that the
// frames a save keeps or drops are the frames the fields were read from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace sorrelwright::id3v2 {

// No more than this many bytes of a frame's data become a value; a longer value is cut there.
inline constexpr std::size_t kValueLimit = std::size_t{64} << 10;

// A frame the walk found. Its positions count in the walk's bytes: the file's, or, in a tag that
// is unsynchronised as a whole (before version 2.4), the tag's once that is undone.
struct TFrame {
  std::array<char, 4> Id{};
  std::size_t IdSize = 0;
  std::int64_t DataAt = 0;
  std::int64_t Size = 0;  // the data as stored, the bytes its flags add included
  std::uint16_t Flags = 0;

  std::string_view IdView() const { return {Id.data(), IdSize}; }
};

// What could be read of a frame's data.
enum class TFrameData {
  Whole,
  Cut,         // its first bytes up to the limit asked for; there are more
  Unreadable,  // encrypted, compressed in a way that does not inflate, or flags that claim more
               // bytes than the frame holds
};

class TFrameWalk {
 public:
  // Reads the header of the tag at the start of the file and gets ready to walk its frames. A
  // file without a tag, or with one of a version or form that cannot be walked, has no frames.
  explicit TFrameWalk(TByteSource& file);

  // The tag's version, 2 to 4; 0 when there are no frames to walk.
  std::uint8_t Version() const { return FVersion; }
  // Version 2.4: every frame size of this tag is read as a plain integer, as some writers store
  // them, instead of as a syncsafe one (see DecideSizes).
  bool PlainSizes() const { return FPlainSizes; }
  // The next frame; false where the frames end.
  bool Next(TFrame& frame);
  // The frame's data with what its flags do undone (the bytes they add, unsynchronisation,
  // compression): at most `limit` bytes of it.
  TFrameData Data(const TFrame& frame, std::size_t limit, std::string& data);
  // Once Next has given false: how many bytes lie between where the walk stopped and the end of
  // the tag, unless they are all padding (zero bytes). A save cannot carry them.
  std::int64_t UnreadBytes();

 private:
  struct TTrial {
    bool Clean = false;
    int Known = 0;
  };

  bool View(std::int64_t offset, std::size_t count, std::string_view& bytes);
  bool LoadResynchronised(std::int64_t tagEnd);
  bool SkipExtendedHeader();
  void DecideSizes();
  TTrial TrialWalk(bool plain);
  bool AllZero(std::int64_t from, std::int64_t to);
  bool Stop();

  TByteSource& FFile;
  std::optional<std::string> FMemory;  // the tag after its header, resynchronised
  std::uint8_t FVersion = 0;
  bool FTagUnsynchronised = false;  // version 2.4: every frame is
  bool FPlainSizes = false;
  std::int64_t FPosition = 0;
  std::int64_t FLimit = 0;  // the end of the tag
  std::int64_t FEnd = 0;    // the end of the bytes
  int FCount = 0;
};

}  // namespace sorrelwright::id3v2
