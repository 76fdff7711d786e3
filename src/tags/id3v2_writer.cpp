// The writer half of TID3v2: a fresh version 2.3 tag built in memory, and the rewrite that puts
// it in front of the audio through a temporary twin renamed over the file.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "tags/id3v2.h"
#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kFrameHeaderSize = 10;
constexpr std::int64_t kFooterSize = 10;
// The header's four 7-bit size bytes hold at most this.
constexpr std::size_t kMaxTagBody = (std::size_t{1} << 28) - 1;

// A frame's data: the encoding byte, then the value. Text that fits single bytes is written as
// Latin-1 (encoding 0); anything else as UTF-16LE with its mark (encoding 1), so nothing typed
// is lost. The comment's value is the language, the description, a zero byte and the text.
std::string FrameData(std::size_t slot, std::string_view value) {
  if (FitsLatin1(value)) return '\0' + EncodeLatin1(value);
  if (slot != kCommentSlot) return '\x01' + EncodeUtf16LeWithMark(value);
  const std::string_view language = value.substr(0, 3);
  std::string_view rest = value.substr(language.size());
  const std::size_t end = std::min(rest.find('\0'), rest.size());
  const std::string_view description = rest.substr(0, end);
  const std::string_view text = rest.substr(std::min(end + 1, rest.size()));
  return '\x01' + std::string(language) + EncodeUtf16LeWithMark(description) +
         std::string(2, '\0') + EncodeUtf16LeWithMark(text);
}

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The values WriteTag writes for the fields, as the slots of TagInfo hold them.
TagInfo InfoFor(const TID3v2& tag) {
  TagInfo info;
  info.Values[kTitleSlot] = tag.Title;
  info.Values[kArtistSlot] = tag.Artist;
  info.Values[kAlbumSlot] = tag.Album;
  if (tag.Track != 0) info.Values[kTrackSlot] = std::to_string(tag.Track);
  info.Values[kYearSlot] = tag.Year;
  info.Values[kGenreSlot] = tag.Genre;
  if (!tag.Comment.empty()) info.Values[kCommentSlot] = std::string("eng") + '\0' + tag.Comment;
  return info;
}

std::error_code Failure(std::errc code) { return std::make_error_code(code); }

}  // namespace

void TID3v2::SetTitle(std::string_view value) { Title = RightTrim(value); }
void TID3v2::SetArtist(std::string_view value) { Artist = RightTrim(value); }
void TID3v2::SetAlbum(std::string_view value) { Album = RightTrim(value); }
void TID3v2::SetTrack(std::uint8_t value) { Track = value; }
void TID3v2::SetYear(std::string_view value) { Year = RightTrim(value); }
void TID3v2::SetGenre(std::string_view value) { Genre = RightTrim(value); }
void TID3v2::SetComment(std::string_view value) { Comment = RightTrim(value); }

void BuildHeader(TagInfo& info) {
  std::size_t size = 0;
  for (std::size_t slot = 0; slot < info.Values.size(); ++slot) {
    if (!info.Values[slot].empty()) {
      size += kFrameHeaderSize + FrameData(slot, info.Values[slot]).size();
    }
  }
  info.Header = {'I', 'D', '3', 3, 0, 0};
  for (int i = 0; i < 4; ++i) {
    info.Header[9 - i] = static_cast<unsigned char>((size >> (7 * i)) & 0x7F);
  }
}

std::string TID3v2::BuildTag() const {
  TagInfo info = InfoFor(*this);
  BuildHeader(info);
  std::string tag(info.Header.begin(), info.Header.end());
  for (std::size_t slot = 0; slot < info.Values.size(); ++slot) {
    if (info.Values[slot].empty()) continue;
    const std::string data = FrameData(slot, info.Values[slot]);
    tag += FrameIDs[slot];
    AppendBigEndian32(tag, static_cast<std::uint32_t>(data.size()));
    tag += std::string(2, '\0');
    tag += data;
  }
  return tag;
}

bool TID3v2::WriteTag(const std::string& path, std::error_code* error) const {
  const std::string tag = BuildTag();
  if (tag.size() - kHeaderSize > kMaxTagBody) {
    if (error) *error = Failure(std::errc::value_too_large);
    return false;
  }
  return ReplaceTag(path, tag, error);
}

namespace {

// How many bytes at the start of the open file belong to its old tag: TagSizeOf, plus the
// footer of a version 2.4 tag that has one (when the file holds it). 0 without a tag.
std::error_code OldTagSize(const platform::TFile& file, std::int64_t fileSize,
                           std::int64_t& skip) {
  TagInfo info;
  std::size_t got = 0;
  if (auto error = platform::ReadAt(file, 0, info.Header.data(), info.Header.size(), got)) {
    return error;
  }
  // A file shorter than a tag header is no MP3 file to put a tag on.
  if (got < info.Header.size()) return Failure(std::errc::invalid_argument);
  info.FileSize = fileSize;
  skip = 0;
  if (info.Header[0] != 'I' || info.Header[1] != 'D' || info.Header[2] != '3') return {};
  skip = TagSizeOf(info);
  const bool footer = info.Header[3] == 4 && (info.Header[5] & 0x10) != 0;
  if (skip > 0 && footer && skip + kFooterSize <= fileSize) skip += kFooterSize;
  return {};
}

// Gives the new file the old one's owner where the system allows it (an ordinary user may
// still keep the group), then its permission bits with the owner's write added.
std::error_code CopyOwnerAndMode(const platform::TFileStatus& old, const platform::TFile& file) {
  auto error = platform::SetOwner(file, old.Owner, old.Group);
  if (error == std::errc::operation_not_permitted) {
    error = platform::SetOwner(file, static_cast<uid_t>(-1), old.Group);
  }
  if (error && error != std::errc::operation_not_permitted) return error;
  return platform::SetMode(file, (old.Mode & 0777) | S_IWUSR);
}

// Writes the tag and the file's contents after its old tag into `temporary`, which must not
// exist yet, and flushes it to the disk. `created` tells whether the file was made.
std::error_code WriteTwin(const platform::TFile& source, std::string_view tag,
                          const std::string& temporary, bool& created) {
  platform::TFileStatus status;
  if (auto error = platform::StatusOf(source, status)) return error;
  std::int64_t skip = 0;
  if (auto error = OldTagSize(source, status.Size, skip)) return error;
  platform::TFile twin;
  if (auto error = platform::CreateNew(temporary, S_IRUSR | S_IWUSR, twin)) return error;
  created = true;
  if (auto error = CopyOwnerAndMode(status, twin)) return error;
  if (auto error = platform::WriteAll(twin, tag.data(), tag.size())) return error;
  if (auto error = platform::CopyData(source, skip, status.Size - skip, twin)) return error;
  if (auto error = platform::Sync(twin)) return error;
  return twin.Close();
}

// The rewrite on the file itself (links already followed).
std::error_code Rewrite(const std::string& file, std::string_view tag) {
  platform::TFileStatus status;
  if (auto error = platform::StatusOf(file, status)) return error;
  if (S_ISDIR(status.Mode)) return Failure(std::errc::is_a_directory);
  if (!S_ISREG(status.Mode)) return Failure(std::errc::invalid_argument);
  if (auto error = platform::ClearReadOnly(file)) return error;
  platform::TFile source;
  if (auto error = platform::OpenExclusive(file, source)) return error;

  // A file already under the temporary name is not ours (it may be someone's backup): the
  // rewrite refuses with EEXIST rather than replace it.
  const std::string temporary = file + "~";
  bool created = false;
  auto error = WriteTwin(source, tag, temporary, created);
  if (!error) error = platform::ReplaceByRename(temporary, file);
  if (error) {
    if (created) platform::RemoveFile(temporary);
    return error;
  }
  // The file now holds the new tag; a folder that cannot be flushed does not undo that.
  platform::SyncFolder(platform::FolderPart(file));
  return {};
}

}  // namespace

bool ReplaceTag(const std::string& path, std::string_view tag, std::error_code* error) {
  std::string file;
  auto failure = platform::ResolveLinks(path, file);
  if (!failure) failure = Rewrite(file, tag);
  if (error) *error = failure;
  return !failure;
}

}  // namespace sorrelwright
