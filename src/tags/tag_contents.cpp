#include "tags/tag_contents.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tags/id3v2.h"
#include "tags/id3v2_bytes.h"
#include "tags/id3v2_frames.h"
#include "text/codecs.h"

namespace sorrelwright {

namespace {

constexpr std::int64_t kHeaderSize = 10;
constexpr std::int64_t kTrailerSize = 128;
constexpr std::int64_t kApeFooterSize = 32;
constexpr std::string_view kApePreamble = "APETAGEX";
constexpr std::string_view kLyricsEnd = "LYRICS200";
constexpr std::string_view kLyricsBegin = "LYRICSBEGIN";
// The six digits of a Lyrics3v2 block's size, then its end mark.
constexpr std::int64_t kLyricsFooterSize = 6 + 9;
// A tag larger than this is not read for its other frames.
constexpr std::int64_t kMaxTagRead = std::int64_t{64} << 20;
constexpr std::uint8_t kFrontCover = 3;

// The frames whose values the new tag carries, in every version.
constexpr std::array<std::string_view, 13> kFieldFrames = {"TT2",  "TP1",  "TAL",  "TRK",  "TYE",
                                                           "TCO",  "TIT2", "TPE1", "TALB", "TRCK",
                                                           "TYER", "TDRC", "TCON"};

std::uint32_t LittleEndian32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool IsFrameIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The bytes of the file being looked at: an open reader or a plain open file of a known size.
class TSource {
 public:
  explicit TSource(const platform::TFileReader& reader) : FReader(&reader), FSize(reader.Size()) {}
  TSource(const platform::TFile& file, std::int64_t size) : FFile(&file), FSize(size) {}

  std::int64_t Size() const { return FSize; }
  // Up to `count` bytes at `offset`, fewer at the end; false on a read error.
  bool ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
    if (offset < 0) return false;
    if (FReader != nullptr) {
      FError = FReader->ReadAt(offset, count, bytes);
      return !FError;
    }
    bytes.assign(count, '\0');
    std::size_t got = 0;
    if (const auto error = platform::ReadAt(*FFile, offset, bytes.data(), count, got)) {
      FError = error;
      return false;
    }
    bytes.resize(got);
    return true;
  }
  // The first read error, if any: a caller that must not guess asks.
  std::error_code Error() const { return FError; }

 private:
  const platform::TFileReader* FReader = nullptr;
  const platform::TFile* FFile = nullptr;
  std::int64_t FSize = 0;
  mutable std::error_code FError;
};

// The tag's bytes after its header, unsynchronisation undone where the whole tag has it, and its
// version; empty without a readable tag.
struct TTagBody {
  std::uint8_t Version = 0;
  std::string Bytes;
  std::int64_t End = 0;  // the tag's end in the file
};

TTagBody ReadTagBody(const TSource& file) {
  TTagBody body;
  std::string header;
  if (!file.ReadAt(0, kHeaderSize, header) || header.size() < kHeaderSize) return body;
  if (header.compare(0, 3, "ID3") != 0) return body;
  const auto version = static_cast<std::uint8_t>(header[3]);
  const auto flags = static_cast<unsigned char>(header[5]);
  const std::int64_t end = kHeaderSize + SyncSafeAt(header, 6);
  if (version < 2 || version > 4 || end > file.Size() || end > kMaxTagRead) return body;
  if (version == 2 && (flags & 0x40)) return body;  // compressed: no scheme was ever defined
  std::string bytes;
  if (!file.ReadAt(kHeaderSize, static_cast<std::size_t>(end - kHeaderSize), bytes)) return body;
  if ((flags & 0x80) && version != 4) bytes = Resynchronise(bytes);
  std::size_t start = 0;
  if (version != 2 && (flags & 0x40) && bytes.size() >= 4) {  // extended header
    start = version == 4 ? SyncSafeAt(bytes, 0) : 4 + BigEndianAt(bytes, 0, 4);
  }
  body.Version = version;
  body.Bytes = bytes.substr(std::min(start, bytes.size()));
  body.End = end;
  return body;
}

struct TFrame {
  std::string_view Id;
  std::string_view Stored;  // the data as stored, flags' extra bytes included
  std::uint16_t Flags = 0;
};

// The frame at `position`, which moves past it; false where the frames end.
bool NextFrame(std::string_view body, std::uint8_t version, std::size_t& position, TFrame& frame) {
  const std::size_t headerSize = version == 2 ? 6 : 10;
  const std::size_t idSize = version == 2 ? 3 : 4;
  if (position + headerSize > body.size()) return false;
  const std::string_view head = body.substr(position, headerSize);
  if (!std::all_of(head.begin(), head.begin() + idSize, IsFrameIdCharacter)) return false;
  std::size_t size = 0;
  if (version == 2) {
    size = BigEndianAt(head, 3, 3);
  } else {
    size = version == 4 ? SyncSafeAt(head, 4) : BigEndianAt(head, 4, 4);
    frame.Flags = static_cast<std::uint16_t>(BigEndianAt(head, 8, 2));
  }
  if (size > body.size() - position - headerSize) return false;
  frame.Id = head.substr(0, idSize);
  frame.Stored = body.substr(position + headerSize, size);
  position += headerSize + size;
  return true;
}

// The frame's data with its flags undone; false when it is compressed or encrypted.
bool PlainData(const TFrame& frame, std::uint8_t version, std::string& data) {
  std::size_t prefix = 0;
  bool unsynchronised = false;
  if (version == 3) {
    if (frame.Flags & 0x00C0) return false;
    prefix = (frame.Flags & 0x0020) ? 1 : 0;
  } else if (version == 4) {
    if (frame.Flags & 0x000C) return false;
    prefix = ((frame.Flags & 0x0040) ? 1 : 0) + ((frame.Flags & 0x0001) ? 4 : 0);
    unsynchronised = (frame.Flags & 0x0002) != 0;
  }
  if (prefix > frame.Stored.size()) return false;
  const std::string_view stored = frame.Stored.substr(prefix);
  data = unsynchronised ? Resynchronise(stored) : std::string(stored);
  return true;
}

// The length of a string that ends with the terminator of its encoding, and of the terminator.
std::size_t TerminatedLength(std::string_view bytes, unsigned char encoding,
                             std::size_t& terminator) {
  const bool wide = encoding == 1 || encoding == 2;
  terminator = wide ? 2 : 1;
  for (std::size_t i = 0; i + terminator <= bytes.size(); i += terminator) {
    if (bytes[i] == '\0' && (!wide || bytes[i + 1] == '\0')) return i;
  }
  terminator = 0;
  return bytes.size();
}

std::string MimeOfImageFormat(std::string_view format) {
  std::string lower;
  for (const char c : format) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  if (lower == "jpg") return "image/jpeg";
  return "image/" + lower;
}

// Reads an APIC (or, in version 2.2, PIC) frame's data; false when it is too short to be one.
bool ParsePicture(std::string_view data, std::uint8_t version, TPicture& picture) {
  if (data.size() < 2) return false;
  const auto encoding = static_cast<unsigned char>(data[0]);
  std::size_t at = 1;
  if (version == 2) {
    if (data.size() < 5) return false;
    picture.Mime = MimeOfImageFormat(data.substr(1, 3));
    at = 4;
  } else {
    std::size_t terminator = 0;
    const std::size_t length = TerminatedLength(data.substr(at), 0, terminator);
    if (terminator == 0) return false;
    picture.Mime = std::string(data.substr(at, length));
    at += length + terminator;
  }
  if (at >= data.size()) return false;
  picture.Type = static_cast<std::uint8_t>(data[at++]);
  std::size_t terminator = 0;
  const std::size_t length = TerminatedLength(data.substr(at), encoding, terminator);
  if (terminator == 0) return false;
  picture.Description = DecodeTextFrame(std::string(1, static_cast<char>(encoding)) +
                                        std::string(data.substr(at, length)));
  picture.Data = std::string(data.substr(at + length + terminator));
  return true;
}

bool IsFieldFrame(std::string_view id) {
  return std::find(kFieldFrames.begin(), kFieldFrames.end(), id) != kFieldFrames.end();
}

// A comment this program wrote: the new tag writes it again.
bool IsSavedMarkerComment(const std::string& data) {
  const std::string comment = DecodeCommentFrame(data);
  const std::size_t text = comment.find('\0');
  return text != std::string::npos &&
         std::string_view(comment).substr(text + 1).starts_with(kSavedMarker);
}

void ReadOtherFrames(const TSource& file, bool withPictures, TTagContents& contents) {
  const TTagBody body = ReadTagBody(file);
  if (body.Version == 0) return;
  std::size_t position = 0;
  TFrame frame;
  while (NextFrame(body.Bytes, body.Version, position, frame)) {
    if (IsFieldFrame(frame.Id)) continue;
    std::string data;
    const bool plain = PlainData(frame, body.Version, data);
    if (plain && (frame.Id == "COMM" || frame.Id == "COM") && IsSavedMarkerComment(data)) continue;
    TOtherFrame other;
    other.Id = std::string(frame.Id);
    other.Size = static_cast<std::int64_t>(frame.Stored.size());
    TPicture picture;
    const bool pictureFrame = frame.Id == "APIC" || frame.Id == "PIC";
    if (pictureFrame && plain && ParsePicture(data, body.Version, picture)) {
      other.IsPicture = true;
      other.Mime = picture.Mime;
      other.PictureType = picture.Type;
      if (withPictures) contents.Pictures.push_back(std::move(picture));
    }
    contents.OtherFrames.push_back(std::move(other));
  }
}

bool BytesAt(const TSource& file, std::int64_t offset, std::size_t count, std::string& bytes) {
  return file.ReadAt(offset, count, bytes) && bytes.size() == count;
}

// The size of an APEv2 tag that ends at `end`, header included; 0 when none ends there.
std::int64_t ApeTagSizeBefore(const TSource& file, std::int64_t end) {
  std::string footer;
  if (!BytesAt(file, end - kApeFooterSize, kApeFooterSize, footer)) return 0;
  if (footer.compare(0, kApePreamble.size(), kApePreamble) != 0) return 0;
  const std::int64_t size = LittleEndian32At(footer, 12);
  const bool hasHeader = (LittleEndian32At(footer, 20) & 0x80000000u) != 0;
  if (size < kApeFooterSize) return 0;
  return size + (hasHeader ? kApeFooterSize : 0);
}

// The size of a Lyrics3v2 block that ends at `end`, its footer included; 0 when none ends there.
std::int64_t LyricsBlockSizeBefore(const TSource& file, std::int64_t end) {
  std::string footer;
  if (!BytesAt(file, end - kLyricsFooterSize, kLyricsFooterSize, footer)) return 0;
  if (footer.compare(6, kLyricsEnd.size(), kLyricsEnd) != 0) return 0;
  if (!std::all_of(footer.begin(), footer.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const std::int64_t size = std::stoll(footer.substr(0, 6));
  std::string begin;
  const std::int64_t start = end - kLyricsFooterSize - size;
  if (!BytesAt(file, start, kLyricsBegin.size(), begin) || begin != kLyricsBegin) return 0;
  return size + kLyricsFooterSize;
}

void ReadEndBlocks(const TSource& file, std::int64_t audioStart, TTagContents& contents) {
  std::string trailer;
  contents.HasTrailer = BytesAt(file, file.Size() - kTrailerSize, 3, trailer) && trailer == "TAG";
  std::int64_t end = file.Size() - (contents.HasTrailer ? kTrailerSize : 0);
  // Each block may stand before the other; a handful of steps finds them in either order.
  for (int step = 0; step < 4; ++step) {
    std::int64_t size = ApeTagSizeBefore(file, end);
    std::string kind = "APEv2";
    if (size == 0) {
      size = LyricsBlockSizeBefore(file, end);
      kind = "Lyrics3v2";
    }
    if (size == 0 || end - size < audioStart) break;
    end -= size;
    contents.EndBlocks.insert(contents.EndBlocks.begin(), TEndBlock{kind, end, size});
  }
  contents.AudioEnd = end;
}

// Where the audio starts: after the ID3v2 tag, when the file holds all of it.
std::int64_t AudioStart(const TSource& file) {
  std::string header;
  if (!BytesAt(file, 0, kHeaderSize, header) || header.compare(0, 3, "ID3") != 0) return 0;
  const std::int64_t end = kHeaderSize + SyncSafeAt(header, 6);
  return end > file.Size() ? 0 : end;
}

std::string KiloBytes(std::int64_t bytes) {
  return std::to_string(std::max<std::int64_t>(1, (bytes + 512) / 1024)) + " KB";
}

bool IsLyrics(std::string_view id) {
  return id == "USLT" || id == "SYLT" || id == "ULT" || id == "SLT";
}

std::string PictureTypeName(std::uint8_t type) {
  return type == kFrontCover ? "front cover" : "picture type " + std::to_string(type);
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return count == 1 ? "1 " + std::string(one) : std::to_string(count) + " " + std::string(many);
}

TTagContents ReadContents(const TSource& file, bool withPictures) {
  TTagContents contents;
  ReadOtherFrames(file, withPictures, contents);
  ReadEndBlocks(file, AudioStart(file), contents);
  return contents;
}

}  // namespace

TTagContents ReadTagContents(const platform::TFileReader& file, bool withPictures) {
  if (!file.IsOpen()) return {};
  return ReadContents(TSource(file), withPictures);
}

std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, bool withPictures,
                                TTagContents& contents) {
  const TSource source(file, size);
  contents = ReadContents(source, withPictures);
  return source.Error();
}

std::error_code AudioEndOf(const platform::TFile& file, std::int64_t size, std::int64_t& end) {
  const TSource source(file, size);
  TTagContents contents;
  ReadEndBlocks(source, AudioStart(source), contents);
  end = contents.AudioEnd;
  return source.Error();
}

std::string LossSummary(const TTagContents& contents, bool keepPictures) {
  std::int64_t coverBytes = 0;
  std::int64_t pictureBytes = 0;
  std::size_t pictures = 0;
  bool lyrics = false;
  std::size_t others = 0;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    if (frame.IsPicture && keepPictures) continue;
    if (frame.IsPicture && frame.PictureType == kFrontCover) {
      coverBytes += frame.Size;
    } else if (frame.IsPicture) {
      pictureBytes += frame.Size;
      ++pictures;
    } else if (IsLyrics(frame.Id)) {
      lyrics = true;
    } else {
      ++others;
    }
  }
  std::vector<std::string> parts;
  if (coverBytes > 0) parts.push_back("cover art (" + KiloBytes(coverBytes) + ")");
  if (pictures > 0)
    parts.push_back(Counted(pictures, "picture", "pictures") + " (" + KiloBytes(pictureBytes) +
                    ")");
  if (lyrics) parts.push_back("lyrics");
  for (const TEndBlock& block : contents.EndBlocks) parts.push_back(block.Kind + " tag");
  if (others > 0) parts.push_back(Counted(others, "other frame", "other frames"));
  std::string summary;
  for (const std::string& part : parts) summary += (summary.empty() ? "" : ", ") + part;
  return summary;
}

std::vector<std::string> LossDetails(const TTagContents& contents, bool keepPictures) {
  std::vector<std::string> lines;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    if (frame.IsPicture && keepPictures) continue;
    std::string line = frame.Id + ": ";
    if (frame.IsPicture) {
      line += PictureTypeName(frame.PictureType) + ", " + frame.Mime + ", ";
    }
    lines.push_back(line + KiloBytes(frame.Size));
  }
  for (const TEndBlock& block : contents.EndBlocks) {
    lines.push_back(block.Kind + " tag at the end of the audio: " + KiloBytes(block.Size));
  }
  return lines;
}

std::string BuildPictureFrame(const TPicture& picture) {
  std::string data;
  if (FitsLatin1(picture.Description)) {
    data = '\0' + picture.Mime + '\0' + static_cast<char>(picture.Type) +
           EncodeLatin1(picture.Description) + '\0';
  } else {
    data = '\x01' + picture.Mime + '\0' + static_cast<char>(picture.Type) +
           EncodeUtf16LeWithMark(picture.Description) + std::string(2, '\0');
  }
  data += picture.Data;
  std::string frame = "APIC";
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  frame += std::string(2, '\0');
  return frame + data;
}

}  // namespace sorrelwright
