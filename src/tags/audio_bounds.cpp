#include "tags/audio_bounds.h"

#include <algorithm>
#include <string_view>

#include "byte_source.h"
#include "id3v2_bytes.h"
#include "id3v2_frames.h"

namespace sorrelwright {

namespace {

constexpr std::int64_t kID3v2HeaderSize = 10;  // and the size of its footer
constexpr unsigned char kFooterFlag = 0x10;
constexpr std::int64_t kTrailerSize = 128;
constexpr std::int64_t kApeFooterSize = 32;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
constexpr std::uint32_t kApeIsHeader = 0x20000000u;
constexpr std::string_view kApePreamble = "APETAGEX";
constexpr std::string_view kLyricsEnd = "LYRICS200";
constexpr std::string_view kLyricsBegin = "LYRICSBEGIN";
// The six digits of a Lyrics3v2 block's size, then its end mark.
constexpr std::int64_t kLyricsFooterSize = 6 + 9;
// The end of the file is read at once this far back: every block's footer, and an ID3v1 tag
// with the bytes in front of it, lie in it.
constexpr std::int64_t kTailWindow = 512;
// A bound on the blocks on either side; real files have one to three.
constexpr int kMaxBlocks = 16;

std::uint32_t LittleEndian32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool IsSyncSafe(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// The file's bytes, its end read once.
class TReader {
 public:
  explicit TReader(TByteSource& file) : FFile(file) {}

  std::int64_t Size() const { return FFile.Size(); }
  void LoadTail() {
    FTailAt = std::max<std::int64_t>(0, Size() - kTailWindow);
    std::string_view tail;
    if (FFile.View(FTailAt, static_cast<std::size_t>(Size() - FTailAt), tail)) FTail = tail;
  }
  // Exactly `count` bytes at `offset`; false when the file holds fewer or they cannot be read.
  bool Bytes(std::int64_t offset, std::int64_t count, std::string_view& bytes) {
    if (offset < 0 || count < 0) return false;
    if (offset >= FTailAt && offset + count <= FTailAt + static_cast<std::int64_t>(FTail.size())) {
      bytes = std::string_view(FTail).substr(static_cast<std::size_t>(offset - FTailAt),
                                             static_cast<std::size_t>(count));
      return true;
    }
    return FFile.ViewExactly(offset, static_cast<std::size_t>(count), bytes);
  }
  bool BytesAre(std::int64_t offset, std::string_view expected) {
    std::string_view bytes;
    return Bytes(offset, static_cast<std::int64_t>(expected.size()), bytes) && bytes == expected;
  }

 private:
  TByteSource& FFile;
  std::string FTail;
  std::int64_t FTailAt = 0;
};

// The size of the ID3v2 tag at the start of the file, its footer included; 0 without one. Its
// size bytes count with their full value, as the reader takes them.
std::int64_t FirstTagSize(TReader& file) {
  std::string_view header;
  if (!file.Bytes(0, kID3v2HeaderSize, header) || !header.starts_with("ID3")) return 0;
  TagInfo info;
  std::copy(header.begin(), header.end(), info.Header.begin());
  info.FileSize = file.Size();
  std::int64_t size = TagSizeOf(info);
  const bool footer = info.Header[3] == 4 && (info.Header[5] & kFooterFlag) != 0;
  if (size > 0 && footer && size + kID3v2HeaderSize <= file.Size()) size += kID3v2HeaderSize;
  return size;
}

// The size of a well-formed ID3v2 tag whose header (`id` "ID3") or footer ("3DI") starts at
// `at`, footer included; 0 when none does.
std::int64_t TagSizeAt(TReader& file, std::int64_t at, std::string_view id) {
  std::string_view header;
  if (!file.Bytes(at, kID3v2HeaderSize, header) || !header.starts_with(id)) return 0;
  const auto version = static_cast<unsigned char>(header[3]);
  const auto flags = static_cast<unsigned char>(header[5]);
  if (version < 2 || version > 4 || !IsSyncSafe(header.substr(6))) return 0;
  const bool footer = version == 4 && (flags & kFooterFlag) != 0;
  if (id == "3DI" && !footer) return 0;
  return kID3v2HeaderSize + SyncSafeAt(header, 6) + (footer ? kID3v2HeaderSize : 0);
}

// The blocks behind the audio, each found from the bytes just before `end`, none reaching in
// front of `start`; each gives its size, 0 when it does not end there.
std::int64_t ApeTagBefore(TReader& file, std::int64_t end, std::int64_t start) {
  std::string_view footer;
  if (end - kApeFooterSize < start || !file.Bytes(end - kApeFooterSize, kApeFooterSize, footer))
    return 0;
  if (!footer.starts_with(kApePreamble)) return 0;
  const std::int64_t size = LittleEndian32At(footer, 12);  // the items and the footer
  const std::uint32_t flags = LittleEndian32At(footer, 20);
  if ((flags & kApeIsHeader) != 0 || size < kApeFooterSize || end - size < start) return 0;
  const std::int64_t withHeader = size + kApeFooterSize;
  const bool header = (flags & kApeHasHeader) != 0 && end - withHeader >= start &&
                      file.BytesAre(end - withHeader, kApePreamble);
  return header ? withHeader : size;
}

std::int64_t AppendedTagBefore(TReader& file, std::int64_t end, std::int64_t start) {
  if (end - kID3v2HeaderSize < start) return 0;
  const std::int64_t size = TagSizeAt(file, end - kID3v2HeaderSize, "3DI");
  if (size == 0 || end - size < start) return 0;
  return TagSizeAt(file, end - size, "ID3") == size ? size : 0;
}

std::int64_t LyricsBefore(TReader& file, std::int64_t end, std::int64_t start) {
  std::string_view footer;
  if (end - kLyricsFooterSize < start ||
      !file.Bytes(end - kLyricsFooterSize, kLyricsFooterSize, footer))
    return 0;
  if (footer.substr(6) != kLyricsEnd) return 0;
  const std::string_view digits = footer.substr(0, 6);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const std::int64_t size = std::stoll(std::string(digits)) + kLyricsFooterSize;
  if (end - size < start || !file.BytesAre(end - size, kLyricsBegin)) return 0;
  return size;
}

// An ID3v1 tag: "TAG" 128 bytes before the end, unless it is the "TAG" of an APEv2 tag's
// "APETAGEX".
std::int64_t TrailerBefore(TReader& file, std::int64_t end, std::int64_t start) {
  if (end - kTrailerSize < start || !file.BytesAre(end - kTrailerSize, "TAG")) return 0;
  const std::int64_t preamble = end - kTrailerSize - 3;
  return file.BytesAre(preamble, kApePreamble) ? 0 : kTrailerSize;
}

bool BlockBefore(TReader& file, std::int64_t end, std::int64_t start, TTagBlock& block) {
  using TFinder = std::int64_t (*)(TReader&, std::int64_t, std::int64_t);
  static constexpr std::pair<TBlockKind, TFinder> kFinders[] = {
      {TBlockKind::APEv2, ApeTagBefore},
      {TBlockKind::ID3v2, AppendedTagBefore},
      {TBlockKind::Lyrics3v2, LyricsBefore},
      {TBlockKind::ID3v1, TrailerBefore},
  };
  for (const auto& [kind, finder] : kFinders) {
    if (const std::int64_t size = finder(file, end, start); size > 0) {
      block = {kind, end - size, size};
      return true;
    }
  }
  return false;
}

std::error_code Read(TByteSource& source, TAudioBounds& bounds) {
  bounds = {};
  TReader file(source);
  std::int64_t start = FirstTagSize(file);
  if (start > 0) {
    bounds.FirstTagEnd = start;
    bounds.Before.push_back({TBlockKind::ID3v2, 0, start});
    // Some writers put a tag of their own in front of the old one instead of replacing it.
    for (int i = 0; i < kMaxBlocks; ++i) {
      const std::int64_t size = TagSizeAt(file, start, "ID3");
      if (size == 0 || start + size > file.Size()) break;
      bounds.Before.push_back({TBlockKind::ID3v2, start, size});
      start += size;
    }
  }
  bounds.Start = start;
  file.LoadTail();
  std::int64_t end = file.Size();
  TTagBlock block;
  for (int i = 0; i < kMaxBlocks && BlockBefore(file, end, start, block); ++i) {
    bounds.After.insert(bounds.After.begin(), block);
    end = block.Offset;
    std::string_view trailer;
    const bool last = block.Kind == TBlockKind::ID3v1 && bounds.TrailerBytes.empty();
    if (last && file.Bytes(block.Offset, kTrailerSize, trailer)) bounds.TrailerBytes = trailer;
  }
  bounds.End = end;
  return source.Error();
}

}  // namespace

const TTagBlock* TAudioBounds::Trailer() const {
  for (auto block = After.rbegin(); block != After.rend(); ++block) {
    if (block->Kind == TBlockKind::ID3v1) return &*block;
  }
  return nullptr;
}

const char* BlockKindName(TBlockKind kind) {
  switch (kind) {
    case TBlockKind::ID3v2:
      return "ID3v2";
    case TBlockKind::ID3v1:
      return "ID3v1";
    case TBlockKind::APEv2:
      return "APEv2";
    case TBlockKind::Lyrics3v2:
      return "Lyrics3v2";
  }
  return "";
}

std::error_code ReadAudioBounds(const platform::TFileReader& file, TAudioBounds& bounds) {
  TByteSource source(file);
  return Read(source, bounds);
}

std::error_code ReadAudioBounds(const platform::TFile& file, std::int64_t size,
                                TAudioBounds& bounds) {
  TByteSource source(file, size);
  return Read(source, bounds);
}

}  // namespace sorrelwright
