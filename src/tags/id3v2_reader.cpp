// Reading the seven fields of an ID3v2 tag: the header, the frame walk and the clean-up of the
// values. Version 2.3 is the layout the rest of the program builds on; versions 2.2 and 2.4 fill
// the same fields through their own frame headers and identifiers.
#include <algorithm>
#include <optional>

#include <zlib.h>

#include "tags/id3v2.h"
#include "tags/id3v2_bytes.h"
#include "tags/id3v2_frames.h"
#include "tags/id3v2_text.h"
#include "text/text.h"

namespace sorrelwright {

using id3v2::AppendCommentFrame;
using id3v2::AppendTextFrame;
using id3v2::CutGenre;
using id3v2::CutToYear;
using id3v2::JoinValues;

namespace {

using TFrameTable = std::array<std::string_view, 7>;
constexpr TFrameTable kFrameIDs23 = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM"};
// The same seven fields in version 2.2 (three-letter identifiers) and 2.4 (the recording time
// TDRC instead of the year TYER).
constexpr TFrameTable kFrameIDs22 = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM"};
constexpr TFrameTable kFrameIDs24 = {"TIT2", "TPE1", "TALB", "TRCK", "TDRC", "TCON", "COMM"};
// The year of the other version, read when a tag lacks its own: many writers put TYER in 2.4
// tags and TDRC in 2.3 ones.
constexpr std::size_t kOtherYearSlot = 7;
constexpr std::size_t kSlotCount = 8;

// An identifier of up to four bytes as one number, a byte of the identifier to a byte of the
// number, so that looking one up compares numbers: this runs for every frame of every file a
// search reads.
constexpr std::uint32_t IdCode(std::string_view id) {
  std::uint32_t code = 0;
  for (const char c : id) code = code << 8 | static_cast<unsigned char>(c);
  return code;
}

// A table of identifiers, all of one length, as numbers; 0 matches no identifier.
struct TFrameCodes {
  std::size_t IdSize = 0;
  std::array<std::uint32_t, kSlotCount> Codes{};
};

constexpr TFrameCodes CodesOf(const TFrameTable& table, std::string_view otherYear) {
  TFrameCodes codes;
  codes.IdSize = table[0].size();
  for (std::size_t i = 0; i < table.size(); ++i) codes.Codes[i] = IdCode(table[i]);
  codes.Codes[kOtherYearSlot] = IdCode(otherYear);
  return codes;
}

constexpr TFrameCodes kFrameCodes22 = CodesOf(kFrameIDs22, "");
constexpr TFrameCodes kFrameCodes23 = CodesOf(kFrameIDs23, "TDRC");
constexpr TFrameCodes kFrameCodes24 = CodesOf(kFrameIDs24, "TYER");

constexpr std::int64_t kHeaderSize = 10;
// No more than this many bytes of a frame's data ever become a value.
constexpr std::size_t kValueLimit = 250;
// No more than this many bytes of a compressed frame are read to inflate its value.
constexpr std::int64_t kCompressedLimit = 1 << 20;
// A bound on the walk; real tags hold a few dozen frames.
constexpr int kMaxFrames = 100000;

constexpr unsigned char kUnsynchronisedTag = 0x80;
constexpr unsigned char kExtendedHeader = 0x40;
constexpr unsigned char kCompressedTag22 = 0x40;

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

  // Up to `count` bytes at `offset`, fewer at the end, as a view that lives until the next call;
  // false on a read error. Bytes in the file's head or in memory are not copied.
  bool View(std::int64_t offset, std::size_t count, std::string_view& bytes) {
    if (!InMemory()) return !FFile.View(offset, count, FBuffer, bytes);
    bytes = {};
    const std::int64_t at = offset - kHeaderSize;
    if (at >= 0 && at < static_cast<std::int64_t>(FMemory->size())) {
      bytes = std::string_view(*FMemory).substr(static_cast<std::size_t>(at), count);
    }
    return true;
  }

 private:
  const platform::TFileReader& FFile;
  std::optional<std::string> FMemory;
  std::string FBuffer;  // the bytes of the latest view that lay beyond the file's head
};

// How welcome a comment frame is, by its description: one with none is the comment proper;
// one whose description starts with "iTun" holds a player's data and is never the comment.
enum TCommentRank { kPlayerData, kDescribed, kUndescribed };

TCommentRank CommentRankOf(std::string_view value) {
  if (value.size() <= 4) return kUndescribed;
  std::string_view description = value.substr(4);
  char start[4] = {};  // the description's first four characters, as far as they are ASCII
  std::size_t length = 0;
  const auto encoding = static_cast<unsigned char>(value[0]);
  if (encoding == 1 || encoding == 2) {
    bool bigEndian = encoding == 2;
    if (description.starts_with("\xFF\xFE") || description.starts_with("\xFE\xFF")) {
      bigEndian = description[0] == '\xFE';
      description.remove_prefix(2);
    }
    for (std::size_t at = 0; at + 1 < description.size() && length < 4; at += 2) {
      const char low = description[at + (bigEndian ? 1 : 0)];
      const char high = description[at + (bigEndian ? 0 : 1)];
      if (low == 0 && high == 0) break;
      start[length++] = high == 0 ? low : '?';
    }
  } else {
    while (length < 4 && length < description.size() && description[length] != 0) {
      start[length] = description[length];
      ++length;
    }
  }
  if (length == 0) return kUndescribed;
  return std::string_view(start, length) == "iTun" ? kPlayerData : kDescribed;
}

// The raw data of the frames a walk found: the first kValueLimit bytes of each. A value stands
// for its bytes followed by zeros up to the limit. The first of those zeros is kept in the buffer
// after the bytes: UTF-16 text of odd length takes it to complete its last code unit. Of several
// frames of a slot the later one wins, but of comments the better ranked one.
class TRawValues {
 public:
  void Store(std::size_t slot, std::string_view value) {
    if (slot == kCommentSlot) {
      const TCommentRank rank = CommentRankOf(value);
      if (rank == kPlayerData || (FFound[slot] && rank < FCommentRank)) return;
      FCommentRank = rank;
    }
    // Not memcpy: an empty view may hold no pointer at all.
    std::copy_n(value.data(), value.size(), FBytes[slot].data());
    FBytes[slot][value.size()] = '\0';
    FSizes[slot] = value.size();
    FFound[slot] = true;
  }
  bool Found(std::size_t slot) const { return FFound[slot]; }
  std::string_view Value(std::size_t slot) const { return {FBytes[slot].data(), FSizes[slot]}; }

 private:
  std::array<std::array<char, kValueLimit + 1>, kSlotCount> FBytes;
  std::array<std::size_t, kSlotCount> FSizes{};
  std::array<bool, kSlotCount> FFound{};
  TCommentRank FCommentRank = kPlayerData;
};

struct TFrameHeader {
  std::array<char, 4> Id{};
  std::size_t IdSize = 0;
  std::int64_t HeaderSize = 0;
  std::int64_t Size = 0;       // the data after the header
  std::int64_t PlainSize = 0;  // version 2.4: the size bytes read as a plain integer
  std::uint16_t Flags = 0;

  std::string_view IdView() const { return {Id.data(), IdSize}; }
};

// Reads the frame header at `position`; false when the frames end there.
bool ReadFrameHeader(TTagBytes& bytes, std::uint8_t version, std::int64_t position,
                     TFrameHeader& frame) {
  const bool v22 = version == 2;
  frame.HeaderSize = v22 ? 6 : 10;
  std::string_view head;
  if (!bytes.View(position, static_cast<std::size_t>(frame.HeaderSize), head)) return false;
  if (static_cast<std::int64_t>(head.size()) < frame.HeaderSize) return false;
  if (head[0] < 'A' || head[0] > 'Z') return false;
  frame.IdSize = v22 ? 3 : 4;
  std::copy_n(head.data(), frame.IdSize, frame.Id.data());
  if (v22) {
    frame.Size = BigEndianAt(head, 3, 3);
    frame.Flags = 0;
    return true;
  }
  frame.PlainSize = BigEndianAt(head, 4, 4);
  frame.Size = version == 4 ? SyncSafeAt(head, 4) : frame.PlainSize;
  frame.Flags = static_cast<std::uint16_t>(BigEndianAt(head, 8, 2));
  return frame.Size < (std::int64_t{1} << 31);  // a size with its top bit set ends the walk
}

// True when a frame that ends at `at` is followed by another frame, or, when `endCounts`, by
// padding or the end of the tag.
bool LandsOnFrame(TTagBytes& bytes, std::int64_t at, std::int64_t limit, bool endCounts) {
  if (at == limit) return endCounts;
  std::string_view next;
  if (at > limit || !bytes.View(at, 4, next) || next.size() < 4) return false;
  if (next == std::string_view("\0\0\0\0", 4)) return endCounts;
  return std::all_of(next.begin(), next.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Version 2.4 sizes are syncsafe, but some writers store plain integers. Where the two readings
// differ, the one that leads to the next frame is taken; a reading that leads to padding or the
// end of the tag only counts when neither leads to a frame.
std::int64_t FrameSize24(TTagBytes& bytes, const TFrameHeader& frame, std::int64_t dataStart,
                         std::int64_t limit) {
  if (frame.PlainSize == frame.Size) return frame.Size;
  for (const bool endCounts : {false, true}) {
    if (LandsOnFrame(bytes, dataStart + frame.Size, limit, endCounts)) return frame.Size;
    if (LandsOnFrame(bytes, dataStart + frame.PlainSize, limit, endCounts)) return frame.PlainSize;
  }
  return frame.Size;
}

// How a frame's stored data is to be read, from its format flags.
struct TFrameFormat {
  bool Skip = false;        // encrypted: its text cannot be read
  bool Compressed = false;  // a zlib stream
  std::int64_t Prefix = 0;  // bytes before the data: decompressed size, group identifier,
                            // data-length indicator
  bool Unsynchronised = false;
};

TFrameFormat FormatOf(const TFrameHeader& frame, std::uint8_t version, bool tagUnsynchronised) {
  TFrameFormat format;
  if (version == 3) {
    format.Skip = (frame.Flags & 0x0040) != 0;
    format.Compressed = (frame.Flags & 0x0080) != 0;
    format.Prefix = (format.Compressed ? 4 : 0) + ((frame.Flags & 0x0020) ? 1 : 0);
  } else if (version == 4) {
    format.Skip = (frame.Flags & 0x0004) != 0;
    format.Compressed = (frame.Flags & 0x0008) != 0;
    format.Prefix = ((frame.Flags & 0x0040) ? 1 : 0) + ((frame.Flags & 0x0001) ? 4 : 0);
    format.Unsynchronised = tagUnsynchronised || (frame.Flags & 0x0002) != 0;
  }
  return format;
}

// The first kValueLimit bytes that a zlib stream inflates to; false when it does not inflate
// that far or to its end. The output bound keeps a small frame from inflating to a large value.
bool Inflate(std::string_view compressed, std::string& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  out.resize(kValueLimit);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_SYNC_FLUSH);
  const bool full = stream.avail_out == 0 && (result == Z_OK || result == Z_BUF_ERROR);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END || full;
}

// The slot of a frame identifier in the table, or -1.
int SlotOf(const TFrameCodes& table, std::string_view id) {
  if (id.size() != table.IdSize) return -1;
  const std::uint32_t code = IdCode(id);
  for (std::size_t i = 0; i < table.Codes.size(); ++i) {
    if (table.Codes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

const TFrameCodes& FrameTableOf(std::uint8_t version) {
  if (version == 2) return kFrameCodes22;
  if (version == 4) return kFrameCodes24;
  return kFrameCodes23;
}

// Moves `position` past the extended header; false when it cannot be read.
bool SkipExtendedHeader(TTagBytes& bytes, std::uint8_t version, std::int64_t& position) {
  std::string_view sizeBytes;
  if (!bytes.View(position, 4, sizeBytes) || sizeBytes.size() < 4) return false;
  if (version == 4) {
    const std::int64_t size = SyncSafeAt(sizeBytes, 0);  // counts its own size bytes
    if (size < 6) return false;
    position += size;
  } else {
    position += 4 + static_cast<std::int64_t>(BigEndianAt(sizeBytes, 0, 4));
  }
  return true;
}

// Reads the value of one frame of the table into its slot; false when the file ends inside it.
// A compressed frame that does not inflate is passed over.
bool ReadFrameValue(TTagBytes& bytes, const TFrameHeader& frame, const TFrameFormat& format,
                    std::int64_t dataStart, std::size_t slot, TRawValues& values) {
  const std::int64_t dataSize = frame.Size - format.Prefix;
  const auto wanted = static_cast<std::size_t>(
      std::min<std::int64_t>(dataSize, format.Compressed ? kCompressedLimit : kValueLimit));
  std::string_view value;
  if (!bytes.View(dataStart + format.Prefix, wanted, value) || value.size() < wanted) return false;
  std::string resynchronised;
  if (format.Unsynchronised) {
    resynchronised = Resynchronise(value);
    value = resynchronised;
  }
  if (!format.Compressed) {
    values.Store(slot, value.substr(0, kValueLimit));
    return true;
  }
  std::string inflated;
  if (Inflate(value, inflated)) values.Store(slot, inflated);
  return true;
}

void WalkFrames(TTagBytes& bytes, std::uint8_t version, bool tagUnsynchronised,
                std::int64_t position, std::int64_t limit, TRawValues& values) {
  const TFrameCodes& table = FrameTableOf(version);
  const std::int64_t end = bytes.End();
  TFrameHeader frame;
  for (int count = 0; count < kMaxFrames && position < limit && position < end; ++count) {
    if (!ReadFrameHeader(bytes, version, position, frame)) return;
    const std::int64_t dataStart = position + frame.HeaderSize;
    if (version == 4) frame.Size = FrameSize24(bytes, frame, dataStart, limit);
    const TFrameFormat format = FormatOf(frame, version, tagUnsynchronised);
    const int slot = format.Skip || format.Prefix > frame.Size ? -1 : SlotOf(table, frame.IdView());
    if (slot >= 0 &&
        !ReadFrameValue(bytes, frame, format, dataStart, static_cast<std::size_t>(slot), values))
      return;
    position = dataStart + frame.Size;
  }
}

// A value of TRawValues without the zero bytes at its end: those of its padding, and any the
// frame ends its own text with. Each of them decodes to a zero character at the end of the text,
// and every field is trimmed after decoding, so the fields come out the same with far less to
// decode. UTF-16 is cut in whole code units counted from `textStart`; a last lone byte is
// completed by the first zero of the padding, or, in a value of the full length, dropped.
std::string_view WithoutZeroTail(std::string_view value, std::size_t textStart) {
  if (value.size() <= textStart) return value;
  const char* bytes = value.data();  // readable one byte past the value below the limit
  const auto encoding = static_cast<unsigned char>(bytes[0]);
  const bool utf16 = encoding == 1 || encoding == 2;
  std::size_t end = value.size();
  if (utf16 && (end - textStart) % 2 != 0) end = end < kValueLimit ? end + 1 : end - 1;
  if (utf16) {
    while (end >= textStart + 2 && bytes[end - 1] == '\0' && bytes[end - 2] == '\0') end -= 2;
  } else {
    while (end > textStart && bytes[end - 1] == '\0') --end;
  }
  return {bytes, end};
}

// A field from a frame's raw value, decoded and trimmed, in place of the field's old text. A
// text frame's value comes after the encoding byte, a comment's after encoding byte and language.
void ReadTextField(std::string_view value, const TCodePage& codePage, std::string& field) {
  field.clear();
  AppendTextFrame(field, WithoutZeroTail(value, 1), codePage);
  TrimInPlace(field);
  JoinValues(field);
}
void ReadCommentField(std::string_view value, const TCodePage& codePage, std::string& field) {
  field.clear();
  AppendCommentFrame(field, WithoutZeroTail(value, 4), codePage);
  TrimInPlace(field);
}

// Walks the frames of the tag whose header `info` holds into `values`.
void WalkTag(const platform::TFileReader& file, const TagInfo& info, TRawValues& values) {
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
  WalkFrames(bytes, version, unsynchronised && version == 4, position, limit, values);
}

}  // namespace

const std::array<std::string_view, 7> FrameIDs = kFrameIDs23;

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

bool TID3v2::ReadTag(const std::string& path, const TCodePage& codePage) {
  Clear();
  platform::TFileReader file;
  if (file.Open(path)) return false;
  return ReadTag(file, codePage);
}

bool TID3v2::ReadTag(const platform::TFileReader& file, const TCodePage& codePage) {
  Clear();
  TagInfo info;
  if (!ProbeHeader(file, info)) return false;
  if (info.Header[0] != 'I' || info.Header[1] != 'D' || info.Header[2] != '3') return true;
  HasTag = true;
  Version = info.Header[3];
  TagSize = TagSizeOf(info);
  if (Version < 2 || Version > 4 || TagSize == 0) return true;
  TRawValues values;
  WalkTag(file, info, values);
  // Each field is decoded into its own string, which Clear left empty with its capacity.
  ReadTextField(values.Value(kTitleSlot), codePage, Title);
  ReadTextField(values.Value(kArtistSlot), codePage, Artist);
  ReadTextField(values.Value(kAlbumSlot), codePage, Album);
  ReadTextField(values.Value(kYearSlot), codePage, Year);
  if (Version == 4) CutToYear(Year);
  if (Year.empty() && values.Found(kOtherYearSlot)) {
    ReadTextField(values.Value(kOtherYearSlot), codePage, Year);
    if (Version != 4) CutToYear(Year);  // TDRC in a 2.3 tag
  }
  std::string track;
  ReadTextField(values.Value(kTrackSlot), codePage, track);
  Track = static_cast<std::uint8_t>(TrackFromText(track) & 0xFF);
  ReadTextField(values.Value(kGenreSlot), codePage, Genre);
  CutGenre(Genre);
  ReadCommentField(values.Value(kCommentSlot), codePage, Comment);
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
  TRawValues values;
  WalkTag(file, info, values);
  for (std::size_t slot = 0; slot < info.Values.size(); ++slot) {
    if (!values.Found(slot)) continue;
    info.Values[slot] = values.Value(slot);
    info.Values[slot].resize(kValueLimit, '\0');
  }
}

void StoreFrameValue(std::string_view id, std::string value, TagInfo& info) {
  // Only the seven frames of FrameIDs: the other version's year is the reader's own.
  const int slot = SlotOf(kFrameCodes23, id);
  if (slot >= 0 && static_cast<std::size_t>(slot) < info.Values.size())
    info.Values[static_cast<std::size_t>(slot)] = std::move(value);
}

std::int32_t TrackFromText(std::string_view text) {
  std::string t = Trim(text);
  const std::size_t slash = t.find('/');
  if (slash != std::string::npos) t.resize(slash);
  return StrToIntDef(t, 0);
}

}  // namespace sorrelwright
