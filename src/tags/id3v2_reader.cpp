// Reading the seven fields of an ID3v2 tag: the header, the frame walk and the clean-up of the
// values. Version 2.3 is the layout the rest of the program builds on; versions 2.2 and 2.4 fill
// the same fields through their own frame headers and identifiers.
#include <algorithm>

#include "byte_source.h"
#include "id3v2_frames.h"
#include "id3v2_text.h"
#include "id3v2_walk.h"
#include "tags/id3v2.h"
#include "text/text.h"

namespace sorrelwright {

using id3v2::AppendCommentText;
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

// A frame's data as the walk gave it, up to kValueLimit bytes.
struct TRawValue {
  std::string Bytes;
  bool Cut = false;  // the frame holds more
  bool Found = false;
};

// The raw data of the frames of the slots. Of several frames of a slot the later one wins, but
// of comments the better ranked one.
class TRawValues {
 public:
  void Store(std::size_t slot, std::string& data, bool cut) {
    if (slot == kCommentSlot) {
      const TCommentRank rank = CommentRankOf(data);
      if (rank == kPlayerData || (FValues[slot].Found && rank < FCommentRank)) return;
      FCommentRank = rank;
    }
    FValues[slot].Bytes.swap(data);
    FValues[slot].Cut = cut;
    FValues[slot].Found = true;
  }
  TRawValue& operator[](std::size_t slot) { return FValues[slot]; }

 private:
  std::array<TRawValue, kSlotCount> FValues;
  TCommentRank FCommentRank = kPlayerData;
};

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

// A bit for each slot.
using TSlotSet = std::uint32_t;
constexpr TSlotSet kEverySlot = (TSlotSet{1} << kSlotCount) - 1;
// What a list line shows: no year, no comment.
constexpr TSlotSet kListSlots = (TSlotSet{1} << kTitleSlot) | (TSlotSet{1} << kArtistSlot) |
                                (TSlotSet{1} << kAlbumSlot) | (TSlotSet{1} << kTrackSlot) |
                                (TSlotSet{1} << kGenreSlot);

// Walks the frames of the tag at the start of the file into `values`, those of the `wanted`
// slots only.
void WalkTag(TByteSource& file, TRawValues& values, TSlotSet wanted = kEverySlot) {
  id3v2::TFrameWalk walk(file);
  const TFrameCodes& table = FrameTableOf(walk.Version());
  id3v2::TFrame frame;
  std::string data;
  while (walk.Next(frame)) {
    const int slot = SlotOf(table, frame.IdView());
    if (slot < 0 || ((wanted >> slot) & 1u) == 0) continue;
    const id3v2::TFrameData read = walk.Data(frame, id3v2::kValueLimit, data);
    if (read != id3v2::TFrameData::Unreadable)
      values.Store(static_cast<std::size_t>(slot), data, read == id3v2::TFrameData::Cut);
  }
}

// A raw value without the zero bytes at its end: those the frame ends its text with decode to
// zero characters at the end of the text, which every field is trimmed of anyway. UTF-16 is cut
// in whole code units counted from `textStart`; a last lone byte is completed by a zero byte when
// the value is whole, as the padding after a short frame always did, and dropped when it is cut.
std::string_view WithoutZeroTail(std::string& value, std::size_t textStart, bool cut) {
  if (value.size() <= textStart) return value;
  const auto encoding = static_cast<unsigned char>(value[0]);
  const bool utf16 = encoding == 1 || encoding == 2;
  if (utf16 && (value.size() - textStart) % 2 != 0) {
    if (cut) {
      value.pop_back();
    } else {
      value.push_back('\0');
    }
  }
  std::size_t end = value.size();
  if (utf16) {
    while (end >= textStart + 2 && value[end - 1] == '\0' && value[end - 2] == '\0') end -= 2;
  } else {
    while (end > textStart && value[end - 1] == '\0') --end;
  }
  return std::string_view(value).substr(0, end);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes a raw value with `append` into `field`, trimmed, its values joined. A cut value loses
// the character the cut broke. True when the code page made the text other than Windows-1252
// would have: the value was read through it.
template <typename TAppend>
bool DecodeField(TRawValue& value, std::size_t textStart, const TCodePage& codePage, TAppend append,
                 std::string& field) {
  const std::string_view raw = WithoutZeroTail(value.Bytes, textStart, value.Cut);
  const auto decode = [&](const TCodePage& page, std::string& text) {
    text.clear();
    append(text, raw, page);
    if (value.Cut && text.ends_with(kReplacement)) text.resize(text.size() - kReplacement.size());
    TrimInPlace(text);
    JoinValues(text);
  };
  decode(codePage, field);
  const bool singleBytes =
      !raw.empty() && (raw[0] == '\0' || static_cast<unsigned char>(raw[0]) > 3);
  if (codePage.IsDefault() || !singleBytes) return false;
  std::string standard;
  decode(TCodePage(), standard);
  return standard != field;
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
  CodePageFields = 0;
}

bool TID3v2::ReadTag(const std::string& path, const TCodePage& codePage) {
  Clear();
  platform::TFileReader file;
  if (file.Open(path)) return false;
  return ReadTag(file, codePage);
}

bool TID3v2::ReadTag(const platform::TFileReader& file, const TCodePage& codePage) {
  return Read(file, codePage, /*listFieldsOnly=*/false);
}

bool TID3v2::ReadListFields(const platform::TFileReader& file, const TCodePage& codePage) {
  return Read(file, codePage, /*listFieldsOnly=*/true);
}

bool TID3v2::Read(const platform::TFileReader& file, const TCodePage& codePage,
                  bool listFieldsOnly) {
  Clear();
  TagInfo info;
  if (!ProbeHeader(file, info)) return false;
  if (info.Header[0] != 'I' || info.Header[1] != 'D' || info.Header[2] != '3') return true;
  HasTag = true;
  Version = info.Header[3];
  TagSize = TagSizeOf(info);
  if (Version < 2 || Version > 4 || TagSize == 0) return true;
  TByteSource source(file);
  TRawValues values;
  WalkTag(source, values, listFieldsOnly ? kListSlots : kEverySlot);
  // Each field is decoded into its own string, which Clear left empty with its capacity.
  const auto text = [&](std::size_t slot, TV2Field field, std::string& out) {
    if (DecodeField(values[slot], 1, codePage, AppendTextFrame, out))
      MarkReadThroughCodePage(field);
  };
  text(kTitleSlot, TV2Field::Title, Title);
  text(kArtistSlot, TV2Field::Artist, Artist);
  text(kAlbumSlot, TV2Field::Album, Album);
  std::string track;
  text(kTrackSlot, TV2Field::Track, track);
  Track = static_cast<std::uint8_t>(TrackFromText(track) & 0xFF);
  text(kGenreSlot, TV2Field::Genre, Genre);
  CutGenre(Genre);
  if (listFieldsOnly) return true;
  text(kYearSlot, TV2Field::Year, Year);
  if (Version == 4) CutToYear(Year);
  if (Year.empty() && values[kOtherYearSlot].Found) {
    text(kOtherYearSlot, TV2Field::Year, Year);
    if (Version != 4) CutToYear(Year);  // TDRC in a 2.3 tag
  }
  if (DecodeField(values[kCommentSlot], 4, codePage, AppendCommentText, Comment))
    MarkReadThroughCodePage(TV2Field::Comment);
  return true;
}

int SlotOfFrame(std::uint8_t version, std::string_view id) {
  return SlotOf(FrameTableOf(version), id);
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
  TByteSource source(file);
  TRawValues values;
  WalkTag(source, values);
  for (std::size_t slot = 0; slot < info.Values.size(); ++slot) {
    if (values[slot].Found) info.Values[slot] = std::move(values[slot].Bytes);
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
