// The model of one track: its ID3v1 trailer, its ID3v2 tag and what its file name tells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sorrelwright {

// The files this program works on, in any case: the finder lists them, the mover moves them.
inline constexpr std::string_view kMp3Mask = "*.mp3";

struct TFileMP3Info {
  std::string Title;
  std::string Artist;
  std::string Album;
  std::int32_t Track = 0;
  std::string Year;
  bool HasFileInfo = false;

  // Back to the values of a fresh one; the strings keep their capacity.
  void Clear();
};

class TMP3File {
 public:
  // Resets both tags, then, when a file exists at the path, reads both tags through one open
  // and parses the file name. For a missing file FileInfo keeps what it held.
  void Load(const std::string& path);
  // What a list line takes of the file (EncodeListLine), through the same reads as Load: the
  // ID3v2 tag; without one the trailer's fields; without either the name's. Everything else is
  // left as Clear leaves it, so that a search decodes no field its lines do not show.
  void LoadListFields(const std::string& path);
  // Back to the values of a fresh track model, so that one model can load file after file with
  // nothing of one reaching the next; the strings keep their capacity.
  void Clear();
  // Resets FileInfo and fills it from the file name, when a file exists at the path.
  void ParseFileName(const std::string& path);
  // ParseFileName without the existence test: what the name alone yields.
  void ParseName(const std::string& path);

  TID3v1 V1Tag;
  TID3v2 V2Tag;
  TFileMP3Info FileInfo;
  // The code page of the ID3v1 texts; Clear keeps it.
  TCodePage CodePage;
  // The code page ID3v2 text in encoding 0 is read in: by default Windows-1252, which holds the
  // Latin-1 the tag's versions prescribe; another only when chosen apart. Clear keeps it.
  TCodePage V2CodePage;
};

}  // namespace sorrelwright
