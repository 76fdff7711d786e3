// Reading the seven fields of an ID3v2 tag: the header, the frame walk and the clean-up of the
// values. Version 2.3 is the layout the rest of the program builds on; versions 2.2 and 2.4 fill
// the same fields through their own frame headers and identifiers.
#include <algorithm>
#include <cstring>
#include <optional>

#include "tags/id3v2.h"
#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

const std::array<std::string_view, 7> FrameIDs = {"TIT2", "TPE1", "TALB", "TRCK",
                                                  "TYER", "TCON", "COMM"};

namespace {

using TFrameTable = std::array<std::string_view, 7>;
// The same seven fields in version 2.2 (three-letter identifiers) and 2.4 (the recording time
// TDRC instead of the year TYER).
constexpr TFrameTable kFrameIDs22 = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM"};
constexpr TFrameTable kFrameIDs24 = {"TIT2", "TPE1", "TALB", "TRCK", "TDRC", "TCON", "COMM"};

constexpr std::int64_t kHeaderSize = 10;
// No more than this many bytes of a frame's data ever become a value.
constexpr std::size_t kValueLimit = 250;
// A bound on the walk; real tags hold a few dozen frames.
constexpr int kMaxFrames = 100000;

constexpr unsigned char kUnsynchronisedTag = 0x80;
constexpr unsigned char kExtendedHeader = 0x40;
constexpr unsigned char kCompressedTag22 = 0x40;

std::uint32_t BigEndianAt(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t SyncSafeAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = value << 7 | (static_cast<unsigned char>(bytes[at + i]) & 0x7F);
  return value;
}

// Drops the zero byte the writer put after every 0xFF.
std::string Resynchronise(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() &&
        bytes[i + 1] == '\0')
      ++i;
  }
  return out;
}

// The bytes a walk reads: the open file, or the tag held in memory once its unsynchronisation
// is undone. Positions count from the start of the file in both cases.
class TTagBytes {
 public:
  explicit TTagBytes(const platform::TFileReader& file) : FFile(file) {}

  // Takes the tag's bytes after its header into memory and undoes the unsynchronisation.
  bool LoadResynchronised(std::int64_t tagEnd) {
    std::string raw;
    if (FFile.ReadAt(kHeaderSize, static_cast<std::size_t>(tagEnd - kHeaderSize), raw))
      return false;
    FMemory = Resynchronise(raw);
    return true;
  }

  bool InMemory() const { return FMemory.has_value(); }
  std::int64_t End() const {
    return InMemory() ? kHeaderSize + static_cast<std::int64_t>(FMemory->size()) : FFile.Size();
  }

  // Up to `count` bytes at `offset`, fewer at the end; false on a read error.
  bool ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
    if (!InMemory()) return !FFile.ReadAt(offset, count, bytes);
    bytes.clear();
    const std::int64_t at = offset - kHeaderSize;
    if (at >= 0 && at < static_cast<std::int64_t>(FMemory->size())) {
      bytes = FMemory->substr(static_cast<std::size_t>(at), count);
    }
    return true;
  }

 private:
  const platform::TFileReader& FFile;
  std::optional<std::string> FMemory;
};

struct TFrameHeader {
  std::string Id;
  std::int64_t HeaderSize = 0;
  std::int64_t Size = 0;  // the data after the header
  std::uint16_t Flags = 0;
};

// Reads the frame header at `position`; false when the frames end there.
bool ReadFrameHeader(const TTagBytes& bytes, std::uint8_t version, std::int64_t position,
                     TFrameHeader& frame) {
  const bool v22 = version == 2;
  frame.HeaderSize = v22 ? 6 : 10;
  std::string head;
  if (!bytes.ReadAt(position, static_cast<std::size_t>(frame.HeaderSize), head)) return false;
  if (static_cast<std::int64_t>(head.size()) < frame.HeaderSize) return false;
  if (head[0] < 'A' || head[0] > 'Z') return false;
  frame.Id = head.substr(0, v22 ? 3 : 4);
  if (v22) {
    frame.Size = BigEndianAt(head, 3, 3);
    frame.Flags = 0;
    return true;
  }
  frame.Size = version == 4 ? SyncSafeAt(head, 4) : BigEndianAt(head, 4, 4);
  frame.Flags = static_cast<std::uint16_t>(BigEndianAt(head, 8, 2));
  return frame.Size < (std::int64_t{1} << 31);  // a size with its top bit set ends the walk
}

// How a frame's stored data is to be read, from its format flags.
struct TFrameFormat {
  bool Skip = false;        // compressed or encrypted: its text cannot be read
  std::int64_t Prefix = 0;  // bytes before the data: group identifier, data-length indicator
  bool Unsynchronised = false;
};

TFrameFormat FormatOf(const TFrameHeader& frame, std::uint8_t version, bool tagUnsynchronised) {
  TFrameFormat format;
  if (version == 3) {
    format.Skip = (frame.Flags & 0x00C0) != 0;
    format.Prefix = (frame.Flags & 0x0020) ? 1 : 0;
  } else if (version == 4) {
    format.Skip = (frame.Flags & 0x000C) != 0;
    format.Prefix = ((frame.Flags & 0x0040) ? 1 : 0) + ((frame.Flags & 0x0001) ? 4 : 0);
    format.Unsynchronised = tagUnsynchronised || (frame.Flags & 0x0002) != 0;
  }
  return format;
}

// The slot of a frame identifier in the table, or -1. Identifiers are three or four letters,
// compared here byte by byte: this runs for every frame of every file a search reads.
int SlotOf(const TFrameTable& table, std::string_view id) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view known = table[i];
    if (known.size() != id.size()) continue;
    std::size_t at = 0;
    while (at < id.size() && known[at] == id[at]) ++at;
    if (at == id.size()) return static_cast<int>(i);
  }
  return -1;
}

void StoreInSlot(const TFrameTable& table, std::string_view id, std::string value, TagInfo& info) {
  const int slot = SlotOf(table, id);
  if (slot >= 0) info.Values[static_cast<std::size_t>(slot)] = std::move(value);
}

const TFrameTable& FrameTableOf(std::uint8_t version) {
  if (version == 2) return kFrameIDs22;
  if (version == 4) return kFrameIDs24;
  return FrameIDs;
}

// Moves `position` past the extended header; false when it cannot be read.
bool SkipExtendedHeader(const TTagBytes& bytes, std::uint8_t version, std::int64_t& position) {
  std::string sizeBytes;
  if (!bytes.ReadAt(position, 4, sizeBytes) || sizeBytes.size() < 4) return false;
  if (version == 4) {
    const std::int64_t size = SyncSafeAt(sizeBytes, 0);  // counts its own size bytes
    if (size < 6) return false;
    position += size;
  } else {
    position += 4 + static_cast<std::int64_t>(BigEndianAt(sizeBytes, 0, 4));
  }
  return true;
}

// Reads the value of one frame of the table; false when the file ends inside it.
bool ReadFrameValue(const TTagBytes& bytes, const TFrameHeader& frame, const TFrameFormat& format,
                    std::int64_t dataStart, std::string& value) {
  const std::int64_t dataSize = frame.Size - format.Prefix;
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(dataSize, kValueLimit));
  if (!bytes.ReadAt(dataStart + format.Prefix, wanted, value) || value.size() < wanted)
    return false;
  if (format.Unsynchronised) value = Resynchronise(value);
  value.resize(kValueLimit, '\0');
  return true;
}

void WalkFrames(const TTagBytes& bytes, std::uint8_t version, bool tagUnsynchronised,
                std::int64_t position, std::int64_t limit, TagInfo& info) {
  const TFrameTable& table = FrameTableOf(version);
  const std::int64_t end = bytes.End();
  TFrameHeader frame;
  for (int count = 0; count < kMaxFrames && position < limit && position < end; ++count) {
    if (!ReadFrameHeader(bytes, version, position, frame)) return;
    const std::int64_t dataStart = position + frame.HeaderSize;
    const TFrameFormat format = FormatOf(frame, version, tagUnsynchronised);
    const int slot = format.Skip || format.Prefix > frame.Size ? -1 : SlotOf(table, frame.Id);
    if (slot >= 0) {
      std::string value;
      if (!ReadFrameValue(bytes, frame, format, dataStart, value)) return;
      info.Values[static_cast<std::size_t>(slot)] = std::move(value);
    }
    position = dataStart + frame.Size;
  }
}

// Decodes UTF-16 text that may hold several zero-terminated strings, each with its own mark.
std::string DecodeUtf16Strings(std::string_view bytes, bool bigEndian) {
  std::string out;
  auto decodePiece = [&](std::string_view piece) {
    if (piece.size() >= 2) {
      const auto b0 = static_cast<unsigned char>(piece[0]);
      const auto b1 = static_cast<unsigned char>(piece[1]);
      if (b0 == 0xFF && b1 == 0xFE) bigEndian = false;
      if (b0 == 0xFE && b1 == 0xFF) bigEndian = true;
    }
    out += DecodeUtf16(piece, bigEndian);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
      decodePiece(bytes.substr(start, i - start));
      out.push_back('\0');
      start = i + 2;
    }
  }
  decodePiece(bytes.substr(std::min(start, bytes.size())));
  return out;
}

// Text after the encoding byte; zero bytes between strings stay zero bytes.
std::string DecodeText(unsigned char encoding, std::string_view bytes) {
  switch (encoding) {
    case 0:
      return DecodeWindows1252(bytes);
    case 1:
      return DecodeUtf16Strings(bytes, false);  // a missing mark is read little-endian
    case 2:
      return DecodeUtf16Strings(bytes, true);
    case 3:
      return SanitizeUtf8(bytes);
    default:
      return DecodeWindows1252(bytes);
  }
}

// The value without the zero bytes at its end: those it was padded with to its fixed length, and
// any the frame ends its own text with. Each of them decodes to a zero character at the end of
// the text, and every field is trimmed after decoding, so the fields come out the same with far
// less to decode. UTF-16 is cut in whole code units counted from `textStart`; a last lone byte,
// which no code unit holds, goes first.
std::string_view WithoutZeroTail(std::string_view value, std::size_t textStart) {
  if (value.size() <= textStart) return value;
  const auto encoding = static_cast<unsigned char>(value[0]);
  std::size_t end = value.size();
  if (encoding == 1 || encoding == 2) {
    end = textStart + (end - textStart) / 2 * 2;
  }
  // Most of a value is padding: eight zero bytes at a time, which keeps whole code units whole.
  static constexpr char kZeros[8] = {};
  while (end >= textStart + 8 && std::memcmp(value.data() + end - 8, kZeros, 8) == 0) end -= 8;
  if (encoding == 1 || encoding == 2) {
    while (end >= textStart + 2 && value[end - 1] == '\0' && value[end - 2] == '\0') end -= 2;
  } else {
    while (end > textStart && value[end - 1] == '\0') --end;
  }
  return value.substr(0, end);
}

// A text frame's value: after the encoding byte. A comment's: after encoding byte and language.
std::string DecodedText(const std::string& value) {
  return DecodeTextFrame(WithoutZeroTail(value, 1));
}
std::string DecodedComment(const std::string& value) {
  return DecodeCommentFrame(WithoutZeroTail(value, 4));
}

// The first `count` characters of UTF-8 text.
std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return std::string(text.substr(0, at));
}

}  // namespace

void TID3v2::Clear() {
  HasTag = false;
  Version = 0;
  TagSize = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  Track = 0;
  Year.clear();
  Genre.clear();
  Comment.clear();
}

bool TID3v2::ReadTag(const std::string& path) {
  Clear();
  platform::TFileReader file;
  if (file.Open(path)) return false;
  return ReadTag(file);
}

bool TID3v2::ReadTag(const platform::TFileReader& file) {
  Clear();
  TagInfo info;
  if (!ProbeHeader(file, info)) return false;
  if (info.Header[0] != 'I' || info.Header[1] != 'D' || info.Header[2] != '3') return true;
  HasTag = true;
  Version = info.Header[3];
  TagSize = TagSizeOf(info);
  if (Version < 2 || Version > 4 || TagSize == 0) return true;
  ReadFrames(file, info);
  Title = Trim(DecodedText(info.Values[kTitleSlot]));
  Artist = Trim(DecodedText(info.Values[kArtistSlot]));
  Album = Trim(DecodedText(info.Values[kAlbumSlot]));
  Year = Trim(DecodedText(info.Values[kYearSlot]));
  if (Version == 4) Year = Trim(FirstCharacters(Year, 4));  // a recording time begins with its year
  Track = static_cast<std::uint8_t>(TrackFromText(DecodedText(info.Values[kTrackSlot])) & 0xFF);
  Genre = GenreFromText(DecodedText(info.Values[kGenreSlot]));
  Comment = Trim(DecodedComment(info.Values[kCommentSlot]));
  return true;
}

bool ProbeHeader(const platform::TFileReader& file, TagInfo& info) {
  info.Header.fill(0);
  info.FileSize = 0;
  if (!file.IsOpen()) return false;
  std::size_t got = 0;
  if (file.ReadAt(0, info.Header.size(), reinterpret_cast<char*>(info.Header.data()), got))
    return false;
  info.FileSize = file.Size();
  return got == info.Header.size();
}

bool ProbeHeader(const std::string& path, TagInfo& info) {
  platform::TFileReader file;
  file.Open(path);  // a failed open leaves the reader closed, which ProbeHeader reports
  return ProbeHeader(file, info);
}

std::int32_t TagSizeOf(const TagInfo& info) {
  const auto& h = info.Header;
  const std::int64_t size = (std::int64_t{h[6]} << 21) + (std::int64_t{h[7]} << 14) +
                            (std::int64_t{h[8]} << 7) + h[9] + kHeaderSize;
  return size > info.FileSize ? 0 : static_cast<std::int32_t>(size);
}

std::uint32_t BigEndian32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

void ReadFrames(const platform::TFileReader& file, TagInfo& info) {
  const std::uint8_t version = info.Header[3];
  const unsigned char flags = info.Header[5];
  const std::int64_t tagEnd = TagSizeOf(info);
  if (version < 2 || version > 4 || tagEnd == 0) return;
  if (version == 2 && (flags & kCompressedTag22)) return;  // no compression scheme was ever defined
  TTagBytes bytes(file);
  const bool unsynchronised = (flags & kUnsynchronisedTag) != 0;
  // Before 2.4 the whole tag is unsynchronised and frame sizes count the restored bytes; in 2.4
  // every frame is undone on its own.
  if (unsynchronised && version != 4 && !bytes.LoadResynchronised(tagEnd)) return;
  std::int64_t position = kHeaderSize;
  if (version != 2 && (flags & kExtendedHeader) && !SkipExtendedHeader(bytes, version, position))
    return;
  const std::int64_t limit = bytes.InMemory() ? bytes.End() : tagEnd;
  WalkFrames(bytes, version, unsynchronised && version == 4, position, limit, info);
}

void StoreFrameValue(std::string_view id, std::string value, TagInfo& info) {
  StoreInSlot(FrameIDs, id, std::move(value), info);
}

std::int32_t TrackFromText(std::string_view text) {
  std::string t = Trim(text);
  const std::size_t slash = t.find('/');
  if (slash != std::string::npos) t.resize(slash);
  return StrToIntDef(t, 0);
}

std::string GenreFromText(std::string_view text) {
  std::string r = Trim(text);
  const std::size_t close = r.rfind(')');
  if (close != std::string::npos) r.erase(0, close + 1);
  return r;
}

std::string DecodeTextFrame(std::string_view data) {
  if (data.empty()) return {};
  const auto encoding = static_cast<unsigned char>(data[0]);
  // An unknown encoding byte is no encoding byte: the bytes are shown as they stand.
  if (encoding > 3) return DecodeWindows1252(data);
  return DecodeText(encoding, data.substr(1));
}

std::string DecodeCommentFrame(std::string_view data) {
  // Encoding byte and language first; the description, its terminator and the text follow.
  if (data.size() <= 4) return {};
  return DecodeText(static_cast<unsigned char>(data[0]), data.substr(4));
}

}  // namespace sorrelwright
