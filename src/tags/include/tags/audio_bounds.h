// Where the audio of an MP3 file lies among the tags around it: after the ID3v2 tag at its start
// (its footer included) and any ID3v2 tag right behind that one, and before the blocks behind it
// (ID3v1, APEv2, Lyrics3v2, an appended ID3v2 tag), in whatever order they come. The one reader
// of these bounds: the ID3v1 reader, the account of what a save drops and the rewrites ask it.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_queries.h"
#include "platform/file_reader.h"

namespace sorrelwright {

enum class TBlockKind { ID3v2, ID3v1, APEv2, Lyrics3v2 };

// A tag in front of the audio or behind it.
struct TTagBlock {
  TBlockKind Kind = TBlockKind::ID3v1;
  std::int64_t Offset = 0;
  std::int64_t Size = 0;

  bool operator==(const TTagBlock&) const = default;
};

struct TAudioBounds {
  std::int64_t Start = 0;         // the audio's first byte
  std::int64_t End = 0;           // just after its last byte; never before Start
  std::int64_t FirstTagEnd = 0;   // the end of the ID3v2 tag at the start; 0 without one
  std::vector<TTagBlock> Before;  // the ID3v2 tags in front of the audio, in file order
  std::vector<TTagBlock> After;   // the blocks behind the audio, in file order
  std::string TrailerBytes;       // the 128 bytes of Trailer(), read with it

  // The ID3v1 tag behind the audio, the last when there are several; null without one.
  const TTagBlock* Trailer() const;
};

// "ID3v2", "ID3v1", "APEv2" or "Lyrics3v2".
const char* BlockKindName(TBlockKind kind);

// Reads the bounds of the open file. A read error is returned; the bounds then hold what was
// found before it.
std::error_code ReadAudioBounds(const platform::TFileReader& file, TAudioBounds& bounds);
// The same on a file open for reading that is `size` bytes long.
std::error_code ReadAudioBounds(const platform::TFile& file, std::int64_t size,
                                TAudioBounds& bounds);

}  // namespace sorrelwright
