#include "id3v2_walk.h"

#include <zlib.h>

#include <algorithm>

#include "id3v2_bytes.h"
#include "id3v2_frames.h"

namespace sorrelwright::id3v2 {

namespace {

constexpr std::int64_t kHeaderSize = 10;
// A bound on the walk; real tags hold a few dozen frames.
constexpr int kMaxFrames = 100000;
constexpr std::size_t kZeroChunk = 4096;

constexpr unsigned char kUnsynchronisedTag = 0x80;
constexpr unsigned char kExtendedHeader = 0x40;
constexpr unsigned char kCompressedTag22 = 0x40;

// The frames versions 2.3 and 2.4 define, and a few that widespread players add. A reading of
// the sizes under which more of them are found is the likelier one.
constexpr std::string_view kKnownFrames[] = {
    "AENC", "APIC", "ASPI", "COMM", "COMR", "ENCR", "EQU2", "EQUA", "ETCO", "GEOB", "GRID", "GRP1",
    "IPLS", "LINK", "MCDI", "MLLT", "MVIN", "MVNM", "OWNE", "PCNT", "PCST", "POPM", "POSS", "PRIV",
    "RBUF", "RVA2", "RVAD", "RVRB", "SEEK", "SIGN", "SYLT", "SYTC", "TALB", "TBPM", "TCAT", "TCMP",
    "TCOM", "TCON", "TCOP", "TDAT", "TDEN", "TDES", "TDLY", "TDOR", "TDRC", "TDRL", "TDTG", "TENC",
    "TEXT", "TFLT", "TGID", "TIME", "TIPL", "TIT1", "TIT2", "TIT3", "TKEY", "TKWD", "TLAN", "TLEN",
    "TMCL", "TMED", "TMOO", "TOAL", "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3",
    "TPE4", "TPOS", "TPRO", "TPUB", "TRCK", "TRDA", "TRSN", "TRSO", "TSIZ", "TSO2", "TSOA", "TSOC",
    "TSOP", "TSOT", "TSRC", "TSSE", "TSST", "TXXX", "TYER", "UFID", "USER", "USLT", "WCOM", "WCOP",
    "WFED", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX"};

bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// An identifier as the versions define them: a capital letter, then capitals and digits.
bool IsValidId(std::string_view id) {
  return !id.empty() && IsCapital(id.front()) && std::all_of(id.begin() + 1, id.end(), [](char c) {
    return IsCapital(c) || (c >= '0' && c <= '9');
  });
}

bool IsKnownFrame(std::string_view id) {
  return std::find(std::begin(kKnownFrames), std::end(kKnownFrames), id) != std::end(kKnownFrames);
}

bool IsSyncSafe(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// How a frame's stored data is to be read, from its format flags.
struct TFrameFormat {
  bool Encrypted = false;
  bool Compressed = false;  // a zlib stream
  std::int64_t Prefix = 0;  // bytes before the data: decompressed size, encryption method,
                            // group identifier, data length
  bool Unsynchronised = false;
};

TFrameFormat FormatOf(std::uint16_t flags, std::uint8_t version, bool tagUnsynchronised) {
  TFrameFormat format;
  if (version == 3) {
    format.Compressed = (flags & 0x0080) != 0;
    format.Encrypted = (flags & 0x0040) != 0;
    format.Prefix =
        (format.Compressed ? 4 : 0) + (format.Encrypted ? 1 : 0) + ((flags & 0x0020) ? 1 : 0);
  } else if (version == 4) {
    format.Compressed = (flags & 0x0008) != 0;
    format.Encrypted = (flags & 0x0004) != 0;
    format.Prefix =
        ((flags & 0x0040) ? 1 : 0) + (format.Encrypted ? 1 : 0) + ((flags & 0x0001) ? 4 : 0);
    format.Unsynchronised = tagUnsynchronised || (flags & 0x0002) != 0;
  }
  return format;
}

// Inflates a zlib stream to at most `limit` bytes; `more` tells that it goes on beyond them. False
// when it is broken or ends early. The output grows as it fills, so that a small frame never
// takes the room of a large one.
bool Inflate(std::string_view compressed, std::size_t limit, std::string& out, bool& more) {
  more = false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::size_t capacity = std::min(limit, std::max<std::size_t>(4096, compressed.size() * 4));
  int result = Z_OK;
  for (;;) {
    out.resize(capacity);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
    stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) break;
    if (stream.avail_out != 0) break;  // the input ended before the stream
    if (capacity == limit) {
      more = true;
      break;
    }
    capacity = std::min(limit, capacity * 2);
  }
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END || more;
}

}  // namespace

TFrameWalk::TFrameWalk(TByteSource& file) : FFile(file) {
  TagInfo info;
  std::string_view header;
  if (!FFile.ViewExactly(0, kHeaderSize, header) || !header.starts_with("ID3")) return;
  std::copy(header.begin(), header.end(), info.Header.begin());
  info.FileSize = FFile.Size();
  const std::uint8_t version = info.Header[3];
  const unsigned char flags = info.Header[5];
  const std::int64_t tagEnd = TagSizeOf(info);
  if (version < 2 || version > 4 || tagEnd == 0) return;
  if (version == 2 && (flags & kCompressedTag22)) return;  // no compression scheme was ever defined
  FVersion = version;
  const bool unsynchronised = (flags & kUnsynchronisedTag) != 0;
  // Before 2.4 the whole tag is unsynchronised and frame sizes count the restored bytes; in 2.4
  // every frame is undone on its own.
  FTagUnsynchronised = unsynchronised && version == 4;
  if (unsynchronised && version != 4 && !LoadResynchronised(tagEnd)) {
    Stop();
    return;
  }
  FEnd = FMemory ? kHeaderSize + static_cast<std::int64_t>(FMemory->size()) : FFile.Size();
  FLimit = FMemory ? FEnd : tagEnd;
  FPosition = kHeaderSize;
  if (version != 2 && (flags & kExtendedHeader) && !SkipExtendedHeader()) {
    Stop();
    return;
  }
  if (version == 4) DecideSizes();
}

bool TFrameWalk::View(std::int64_t offset, std::size_t count, std::string_view& bytes) {
  if (!FMemory) return FFile.View(offset, count, bytes);
  bytes = {};
  const std::int64_t at = offset - kHeaderSize;
  if (at >= 0 && at < static_cast<std::int64_t>(FMemory->size()))
    bytes = std::string_view(*FMemory).substr(static_cast<std::size_t>(at), count);
  return true;
}

bool TFrameWalk::LoadResynchronised(std::int64_t tagEnd) {
  std::string_view raw;
  if (!FFile.View(kHeaderSize, static_cast<std::size_t>(tagEnd - kHeaderSize), raw)) return false;
  FMemory = Resynchronise(raw);
  return true;
}

// Moves past the extended header. A header that sets the flag without one goes straight on with
// its first frame, whose identifier no extended header's size can look like.
bool TFrameWalk::SkipExtendedHeader() {
  std::string_view sizeBytes;
  if (!View(FPosition, 4, sizeBytes) || sizeBytes.size() < 4) return false;
  if (IsValidId(sizeBytes)) return true;
  if (FVersion == 4) {
    const std::int64_t size = SyncSafeAt(sizeBytes, 0);  // counts its own size bytes
    if (size < 6) return false;
    FPosition += size;
  } else {
    FPosition += 4 + static_cast<std::int64_t>(BigEndianAt(sizeBytes, 0, 4));
  }
  return true;
}

// Version 2.4 sizes are syncsafe, but some writers store plain integers. The tag is walked both
// ways, once: a reading under which every frame has a valid identifier and lies inside the tag,
// and the frames end on padding or the tag's end, is taken, the syncsafe one first; when neither
// is, the one under which more known frames are found.
void TFrameWalk::DecideSizes() {
  const TTrial syncSafe = TrialWalk(false);
  if (syncSafe.Clean) return;
  const TTrial plain = TrialWalk(true);
  FPlainSizes = plain.Clean || plain.Known > syncSafe.Known;
}

// Walks the frames as Next would with one reading of the sizes, counting the known frames; the
// walk is clean when each frame has a valid identifier and syncsafe size bytes (for that
// reading), lies inside the tag, and the last one ends at padding or the tag's end.
TFrameWalk::TTrial TFrameWalk::TrialWalk(bool plain) {
  TTrial trial;
  bool clean = true;
  std::int64_t position = FPosition;
  for (int count = 0; count < kMaxFrames; ++count) {
    if (position == FLimit) {
      trial.Clean = clean;
      return trial;
    }
    std::string_view head;
    if (!View(position, kHeaderSize, head)) return trial;
    if (head.size() < static_cast<std::size_t>(kHeaderSize) || head[0] == '\0') {
      trial.Clean = clean && AllZero(position, FLimit);
      return trial;
    }
    if (!IsCapital(head[0])) return trial;
    const std::string_view id = head.substr(0, 4);
    const std::string_view sizeBytes = head.substr(4, 4);
    clean = clean && IsValidId(id) && (plain || IsSyncSafe(sizeBytes));
    const std::int64_t size = plain ? BigEndianAt(sizeBytes, 0, 4) : SyncSafeAt(sizeBytes, 0);
    if (position + kHeaderSize + size > FLimit) return trial;
    if (IsKnownFrame(id)) ++trial.Known;
    position += kHeaderSize + size;
  }
  return trial;
}

bool TFrameWalk::AllZero(std::int64_t from, std::int64_t to) {
  while (from < to) {
    std::string_view bytes;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kZeroChunk, to - from));
    if (!View(from, count, bytes) || bytes.empty()) return false;
    if (bytes.find_first_not_of('\0') != std::string_view::npos) return false;
    from += static_cast<std::int64_t>(bytes.size());
  }
  return true;
}

bool TFrameWalk::Stop() {
  FCount = kMaxFrames;
  return false;
}

bool TFrameWalk::Next(TFrame& frame) {
  if (FVersion == 0 || FCount >= kMaxFrames || FPosition >= FLimit || FPosition >= FEnd)
    return false;
  const bool v22 = FVersion == 2;
  const std::int64_t headerSize = v22 ? 6 : kHeaderSize;
  std::string_view head;
  if (!View(FPosition, static_cast<std::size_t>(headerSize), head)) return Stop();
  if (static_cast<std::int64_t>(head.size()) < headerSize) return Stop();
  // Only the first byte of an identifier decides whether the frames go on.
  if (!IsCapital(head[0])) return Stop();
  frame.IdSize = v22 ? 3 : 4;
  std::copy_n(head.data(), frame.IdSize, frame.Id.data());
  if (v22) {
    frame.Size = BigEndianAt(head, 3, 3);
    frame.Flags = 0;
  } else {
    const bool syncSafe = FVersion == 4 && !FPlainSizes;
    frame.Size = syncSafe ? SyncSafeAt(head, 4) : BigEndianAt(head, 4, 4);
    frame.Flags = static_cast<std::uint16_t>(BigEndianAt(head, 8, 2));
    if (frame.Size >= (std::int64_t{1} << 31)) return Stop();
  }
  frame.DataAt = FPosition + headerSize;
  if (frame.DataAt + frame.Size > FEnd) return Stop();  // the file ends inside the frame
  FPosition = frame.DataAt + frame.Size;
  ++FCount;
  return true;
}

TFrameData TFrameWalk::Data(const TFrame& frame, std::size_t limit, std::string& data) {
  data.clear();
  const TFrameFormat format = FormatOf(frame.Flags, FVersion, FTagUnsynchronised);
  if (format.Encrypted || format.Prefix > frame.Size) return TFrameData::Unreadable;
  const std::int64_t stored = frame.Size - format.Prefix;
  // Unsynchronisation at most doubles the bytes, and zlib needs little more input than the
  // output it gives: this many bytes give `limit` bytes of data, when the frame has them.
  const std::int64_t wanted =
      std::min<std::int64_t>(stored, 2 * static_cast<std::int64_t>(limit) + 4096);
  std::string_view bytes;
  if (!View(frame.DataAt + format.Prefix, static_cast<std::size_t>(wanted), bytes) ||
      static_cast<std::int64_t>(bytes.size()) < wanted)
    return TFrameData::Unreadable;
  std::string resynchronised;
  if (format.Unsynchronised) {
    resynchronised = Resynchronise(bytes);
    bytes = resynchronised;
  }
  if (format.Compressed) {
    bool more = false;
    if (!Inflate(bytes, limit, data, more)) return TFrameData::Unreadable;
    return more ? TFrameData::Cut : TFrameData::Whole;
  }
  data.assign(bytes.substr(0, limit));
  return bytes.size() > limit ? TFrameData::Cut : TFrameData::Whole;
}

std::int64_t TFrameWalk::UnreadBytes() {
  if (FVersion == 0 || FPosition >= FLimit) return 0;
  return AllZero(FPosition, FLimit) ? 0 : FLimit - FPosition;
}

}  // namespace sorrelwright::id3v2
