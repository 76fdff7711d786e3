// The writer half of TID3v2: a fresh version 2.3 tag built in memory, and the rewrite that puts
// it in front of the audio in a new file that takes the old one's place.
#include <algorithm>
#include <string>

#include "id3v2_frames.h"
#include "platform/rewrite.h"
#include "tags/audio_bounds.h"
#include "tags/id3v2.h"
#include "tags/tag_rewrite.h"
#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kFrameHeaderSize = 10;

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

std::error_code Failure(std::errc code) {
  return std::make_error_code(code);
}

}  // namespace

void TID3v2::SetTitle(std::string_view value) {
  Title = RightTrim(value);
}
void TID3v2::SetArtist(std::string_view value) {
  Artist = RightTrim(value);
}
void TID3v2::SetAlbum(std::string_view value) {
  Album = RightTrim(value);
}
void TID3v2::SetTrack(std::uint8_t value) {
  Track = value;
}
void TID3v2::SetYear(std::string_view value) {
  Year = RightTrim(value);
}
void TID3v2::SetGenre(std::string_view value) {
  Genre = RightTrim(value);
}
void TID3v2::SetComment(std::string_view value) {
  Comment = RightTrim(value);
}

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
  return BuildTag({});
}

std::string TID3v2::BuildTag(std::string_view moreFrames) const {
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
  if (moreFrames.empty()) return tag;
  tag += moreFrames;
  const std::size_t size = tag.size() - kHeaderSize;
  for (int i = 0; i < 4; ++i) tag[9 - i] = static_cast<char>((size >> (7 * i)) & 0x7F);
  return tag;
}

namespace {

bool WriteWith(const TID3v2& fields, const std::string& path, TTrailerRule trailer,
               std::error_code* error, platform::TFile* held, const TTagRewriteOptions* options) {
  const std::string tag = fields.BuildTag();
  std::error_code failure;
  if (tag.size() - kHeaderSize > kMaxTagBody) {
    failure = Failure(std::errc::value_too_large);
  } else {
    failure = ReplaceTag(path, tag, trailer, held, options);
  }
  if (error) *error = failure;
  return !failure;
}

}  // namespace

bool TID3v2::WriteTag(const std::string& path, std::error_code* error) const {
  return WriteWith(*this, path, TTrailerRule::Keep, error, nullptr, nullptr);
}

bool TID3v2::WriteTagWithoutTrailer(const std::string& path, std::error_code* error,
                                    platform::TFile* held,
                                    const TTagRewriteOptions* options) const {
  return WriteWith(*this, path, TTrailerRule::Drop, error, held, options);
}

std::error_code ReplaceTag(const std::string& path, std::string_view tag, TTrailerRule trailer,
                           platform::TFile* held, const TTagRewriteOptions* options) {
  const auto plan = [&](const platform::TFile& old, std::int64_t size,
                        platform::TRewritePlan& rewrite) -> std::error_code {
    TAudioBounds bounds;
    if (auto error = ReadAudioBounds(old, size, bounds)) return error;
    const bool drop = trailer == TTrailerRule::Drop;
    // A file shorter than a tag header is no MP3 file to put a tag on.
    if ((drop ? bounds.End : size) < static_cast<std::int64_t>(kHeaderSize))
      return platform::TRewriteError::TooShort;
    rewrite.Head = tag;
    rewrite.KeepFrom = drop ? bounds.Start : bounds.FirstTagEnd;
    rewrite.KeepTo = std::max(drop ? bounds.End : size, rewrite.KeepFrom);
    if (options != nullptr && options->Planned) return options->Planned(old, size, rewrite);
    return {};
  };
  return platform::RewriteFile(
      path, plan, held, options != nullptr ? options->BeforePlace : platform::TBeforePlace());
}

bool ReplaceTag(const std::string& path, std::string_view tag, std::error_code* error) {
  const auto failure = ReplaceTag(path, tag, TTrailerRule::Keep, nullptr);
  if (error) *error = failure;
  return !failure;
}

}  // namespace sorrelwright
