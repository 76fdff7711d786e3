// The list-line decoder over any line, and a line built from the decoded fields decoding back.
#include <cstdint>
#include <string>

#include "library/list_line.h"
#include "memory_file.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const TListItem item = DecodeListLine(line);
  const std::size_t total = item.FileName.size() + item.Artist.size() + item.Title.size() +
                            item.Album.size() + item.Genre.size() + item.Track.size();
  // Every field is a piece of the line, but "1" to "9" gain a leading zero.
  fuzz::Require(total <= line.size() + 1, "fields come from the line");
  // A field ends at its own separator, so it never holds that one.
  const std::string* fields[] = {&item.FileName, &item.Artist, &item.Title, &item.Album,
                                 &item.Genre};
  for (char separator = 1; separator <= 5; ++separator) {
    fuzz::Require(fields[separator - 1]->find(separator) == std::string::npos,
                  "no own separator inside a field");
  }

  // The fields joined again decode to the same fields.
  const std::string joined = item.FileName + '\x01' + item.Artist + '\x02' + item.Title + '\x03' +
                             item.Album + '\x04' + item.Genre + '\x05' + item.Track;
  const TListItem again = DecodeListLine(joined);
  fuzz::Require(again.FileName == item.FileName && again.Artist == item.Artist &&
                    again.Title == item.Title && again.Album == item.Album &&
                    again.Genre == item.Genre && again.Track == item.Track,
                "decode of a joined line");
  return 0;
}
