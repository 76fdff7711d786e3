// What a file holds besides the values, over any bytes as a whole file: the frame walk of the
// account of what a save drops and of the pictures it keeps, and the bounds of the audio. The
// tags around the audio must tile the file around it, the ID3v1 reader must take the tag the
// bounds name, and a kept picture must read back as it was.
#include <cstdint>

#include "memory_file.h"
#include "platform/file_reader.h"
#include "tags/id3v1.h"
#include "tags/tag_contents.h"
#include "text/codecs.h"

using namespace sorrelwright;

namespace {

void CheckBounds(const TAudioBounds& bounds, std::int64_t size) {
  fuzz::Require(0 <= bounds.Start && bounds.Start <= bounds.End && bounds.End <= size,
                "the audio lies inside the file");
  std::int64_t at = 0;
  for (const TTagBlock& block : bounds.Before) {
    fuzz::Require(block.Offset == at && block.Size > 0, "the tags in front follow each other");
    at += block.Size;
  }
  fuzz::Require(at == bounds.Start, "the audio starts after the tags in front");
  at = bounds.End;
  for (const TTagBlock& block : bounds.After) {
    fuzz::Require(block.Offset == at && block.Size > 0, "the tags behind follow each other");
    at += block.Size;
  }
  fuzz::Require(at == size, "the tags behind end with the file");
}

void CheckPicture(const TPicture& picture) {
  fuzz::Require(IsValidUtf8(picture.Description), "descriptions are UTF-8");
  const std::string frame = BuildPictureFrame(picture);
  const std::string tag = std::string("ID3\x03\0\0", 6) +
                          static_cast<char>((frame.size() >> 21) & 0x7F) +
                          static_cast<char>((frame.size() >> 14) & 0x7F) +
                          static_cast<char>((frame.size() >> 7) & 0x7F) +
                          static_cast<char>(frame.size() & 0x7F) + frame;
  static fuzz::TMemoryFile file;
  file.Fill(reinterpret_cast<const std::uint8_t*>(tag.data()), tag.size());
  platform::TFileReader reader;
  fuzz::Require(!reader.Open(file.Path()), "the kept picture's tag opens");
  const TTagContents back = ReadTagContents(reader, true);
  fuzz::Require(back.Pictures.size() == 1, "a kept picture reads back");
  fuzz::Require(back.Pictures[0].Data == picture.Data && back.Pictures[0].Mime == picture.Mime &&
                    back.Pictures[0].Type == picture.Type,
                "a kept picture reads back as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TMemoryFile input;
  input.Fill(data, size);
  platform::TFileReader reader;
  if (reader.Open(input.Path())) return 0;
  const TTagContents contents = ReadTagContents(reader, true);
  CheckBounds(contents.Bounds, static_cast<std::int64_t>(size));
  TID3v1 v1;
  v1.ReadTag(reader);
  fuzz::Require(v1.HasTag == (contents.Bounds.Trailer() != nullptr),
                "the ID3v1 tag is the one the bounds name");
  for (const TOtherFrame& frame : contents.OtherFrames) {
    fuzz::Require(frame.Size >= 0 && frame.Size <= static_cast<std::int64_t>(size),
                  "a frame lies in the file");
  }
  for (const TPicture& picture : contents.Pictures) CheckPicture(picture);
  LossSummary(contents);
  LossDetails(contents);
  return 0;
}
