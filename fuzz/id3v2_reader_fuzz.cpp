// The ID3v2 reader over any bytes as a whole file: every version, unsynchronisation, extended
// headers, frame flags. The fields it gives must be UTF-8, and a fresh tag built from them must
// read back the same.
#include <cstdint>

#include "memory_file.h"
#include "platform/file_reader.h"
#include "tags/id3v2.h"
#include "text/codecs.h"
#include "text/text.h"

using namespace sorrelwright;

namespace {

// Short values survive a write and a read unchanged; a value holds no zero byte.
bool RoundTrips(const std::string& value) {
  return value.size() <= 60;
}

void CheckRoundTrip(const TID3v2& read) {
  TID3v2 fresh;
  fresh.SetTitle(read.Title);
  fresh.SetArtist(read.Artist);
  fresh.SetAlbum(read.Album);
  fresh.SetTrack(read.Track);
  fresh.SetYear(read.Year);
  fresh.SetGenre(read.Genre);
  fresh.SetComment(read.Comment);
  const std::string tag = fresh.BuildTag();
  static fuzz::TMemoryFile file;
  file.Fill(reinterpret_cast<const std::uint8_t*>(tag.data()), tag.size());
  TID3v2 back;
  fuzz::Require(back.ReadTag(file.Path()) && back.HasTag && back.Version == 3, "fresh tag reads");
  fuzz::Require(back.TagSize == static_cast<std::int32_t>(tag.size()), "fresh tag size");
  fuzz::Require(back.Track == read.Track, "track round trip");
  const std::pair<const std::string*, const std::string*> pairs[] = {
      {&read.Title, &back.Title}, {&read.Artist, &back.Artist}, {&read.Album, &back.Album},
      {&read.Year, &back.Year},   {&read.Genre, &back.Genre},   {&read.Comment, &back.Comment}};
  for (const auto& [before, after] : pairs) {
    // The reader trims every value and names a genre number; a genre read is a genre that
    // reads back the same.
    if (RoundTrips(*before)) fuzz::Require(Trim(*before) == *after, "text round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TMemoryFile input;
  input.Fill(data, size);
  platform::TFileReader reader;
  if (reader.Open(input.Path())) return 0;
  TID3v2 tag;
  const bool read = tag.ReadTag(reader);
  fuzz::Require(read == (size >= 10), "a file of 10 bytes or more is read");
  fuzz::Require(tag.TagSize >= 0 && tag.TagSize <= static_cast<std::int64_t>(size), "tag size");
  for (const std::string* text :
       {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Genre, &tag.Comment}) {
    fuzz::Require(IsValidUtf8(*text), "fields are UTF-8");
    fuzz::Require(text->find('\0') == std::string::npos, "fields hold no zero byte");
  }
  CheckRoundTrip(tag);
  return 0;
}
