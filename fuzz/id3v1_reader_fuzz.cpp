// The ID3v1 reader over any bytes as a whole file; the fields must come out as UTF-8 and the
// genre text must be a known name or empty.
#include <cstdint>

#include "memory_file.h"
#include "platform/file_reader.h"
#include "tags/id3v1.h"
#include "text/codecs.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TMemoryFile input;
  input.Fill(data, size);
  platform::TFileReader reader;
  if (reader.Open(input.Path())) return 0;
  TID3v1 tag;
  const bool read = tag.ReadTag(reader);
  fuzz::Require(read == (size >= 128), "a file of 128 bytes or more is read");
  if (!tag.HasTag) return 0;
  for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Comment}) {
    fuzz::Require(IsValidUtf8(*text), "fields are UTF-8");
    fuzz::Require(text->size() <= 30 * 3, "fields come from at most 30 bytes");
  }
  fuzz::Require(tag.GenreText().empty() == (tag.Genre >= GenreNames.size()), "genre name");
  return 0;
}
