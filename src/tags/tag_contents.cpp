#include "tags/tag_contents.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "byte_source.h"
#include "id3v2_frames.h"
#include "id3v2_walk.h"
#include "kept_frames.h"
#include "tags/id3v2.h"
#include "text/codecs.h"

namespace sorrelwright {

namespace {

constexpr std::uint8_t kFrontCover = 3;
// The most of the pictures' data read to carry them into a new tag, all of them together (as
// stored); those beyond it are named, not kept.
constexpr std::size_t kMaxPictureData = std::size_t{64} << 20;
// Enough of a picture frame for its MIME type, picture type and description.
constexpr std::size_t kPictureHead = 4096;

using id3v2::TFrameData;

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

// The MIME type of a version 2.2 picture's three-letter image format, which ends at a zero byte.
std::string MimeOfImageFormat(std::string_view format) {
  format = format.substr(0, format.find('\0'));
  std::string lower;
  for (const char c : format) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  if (lower == "jpg") return "image/jpeg";
  return "image/" + lower;
}

// The description of a picture, decoded, and kept as stored where a version 2.3 frame holds that
// encoding and the code page reads it as Windows-1252 does.
void ReadDescription(unsigned char encoding, std::string_view stored, const TCodePage& codePage,
                     TPicture& picture) {
  const std::string data = static_cast<char>(encoding) + std::string(stored);
  picture.Description = DecodeTextFrame(data, codePage);
  const bool asStored =
      encoding == 1 || (encoding == 0 && picture.Description == DecodeTextFrame(data));
  if (asStored) picture.StoredDescription = data;
}

// Reads an APIC (or, in version 2.2, PIC) frame's data; false when it is too short to be one.
bool ParsePicture(std::string_view data, std::uint8_t version, const TCodePage& codePage,
                  TPicture& picture) {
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
  ReadDescription(encoding, data.substr(at, length), codePage, picture);
  picture.Data = std::string(data.substr(at + length + terminator));
  return true;
}

bool IsPictureFrame(std::string_view id) {
  return id == "APIC" || id == "PIC";
}

bool IsCommentFrame(std::string_view id) {
  return id == "COMM" || id == "COM";
}

// A comment frame's data (encoding, language, description, text) with an empty description.
bool HasNoDescription(std::string_view data) {
  if (data.size() <= 4) return true;
  std::string_view description = data.substr(4);
  const bool wide = data[0] == '\x01' || data[0] == '\x02';
  if (!wide) return description[0] == '\0';
  if (description.starts_with("\xFF\xFE") || description.starts_with("\xFE\xFF"))
    description.remove_prefix(2);
  return description.size() < 2 || (description[0] == '\0' && description[1] == '\0');
}

// A frame of the walk, and whether the reader takes a value from it.
struct TWalkedFrame {
  TOtherFrame Frame;
  int Slot = -1;  // the reader's slot of a readable frame it takes values from
  bool Cut = false;
};

class TFrameReader {
 public:
  TFrameReader(TByteSource& source, TKeep keep, const TCodePage& codePage, TTagContents& contents)
      : FWalk(source),
        FWithPictures(keep != TKeep::Fields),
        FWithFrames(keep == TKeep::Frames),
        FCodePage(codePage),
        FContents(contents) {}

  void ReadAll() {
    id3v2::TFrame frame;
    while (FWalk.Next(frame)) Read(frame);
    FContents.UnreadBytes = FWalk.UnreadBytes();
    Sort();
  }

 private:
  void Read(const id3v2::TFrame& frame) {
    TWalkedFrame walked;
    walked.Frame.Id = std::string(frame.IdView());
    walked.Frame.Size = frame.Size;
    const int slot = SlotOfFrame(FWalk.Version(), frame.IdView());
    if (slot >= 0 && slot != kCommentSlot) {
      const TFrameData read = FWalk.Data(frame, id3v2::kValueLimit, FData);
      // A value the reader could not read is dropped like any other frame.
      if (read != TFrameData::Unreadable) walked.Slot = slot;
      walked.Cut = read == TFrameData::Cut;
    } else if (IsCommentFrame(frame.IdView())) {
      // A comment this program wrote: the new tag writes it again.
      if (FWalk.Data(frame, id3v2::kValueLimit, FData) != TFrameData::Unreadable &&
          DecodeCommentFrame(FData).starts_with(kSavedMarker))
        return;
      if (FWithFrames) Carry(frame, walked.Frame);
    } else if (IsPictureFrame(frame.IdView())) {
      ReadPicture(frame, walked.Frame);
      if (FWithFrames && !walked.Frame.IsPicture) Carry(frame, walked.Frame);
    } else if (FWithFrames && slot < 0) {
      Carry(frame, walked.Frame);
    }
    FFrames.push_back(std::move(walked));
  }

  // The frame as the new tag would carry it. A comment with no description is the one the marker
  // takes the place of; the frames of the fields are written anew and never come here.
  void Carry(const id3v2::TFrame& frame, TOtherFrame& other) {
    if (FCarriedBytes + frame.Size > static_cast<std::int64_t>(kMaxPictureData)) {
      other.NotCarried = "too large to carry";
      return;
    }
    if (FWalk.Data(frame, kMaxPictureData, FData) != TFrameData::Whole) {
      other.NotCarried = "cannot be read";
      return;
    }
    if (IsCommentFrame(frame.IdView()) && HasNoDescription(FData)) {
      other.NotCarried = "the comment the marker takes the place of";
      return;
    }
    TCarriedFrame carried = CarryFrame(FWalk.Version(), frame.IdView(), frame.Flags, FData);
    FCarriedBytes += static_cast<std::int64_t>(carried.Frame.size());
    other.Carried = std::move(carried.Frame);
    other.NotCarried = std::move(carried.Reason);
  }

  void ReadPicture(const id3v2::TFrame& frame, TOtherFrame& other) {
    if (FPictureBytes + frame.Size > static_cast<std::int64_t>(kMaxPictureData)) return;
    const TFrameData read =
        FWalk.Data(frame, FWithPictures ? kMaxPictureData : kPictureHead, FData);
    if (read == TFrameData::Unreadable || (FWithPictures && read == TFrameData::Cut)) return;
    TPicture picture;
    if (!ParsePicture(FData, FWalk.Version(), FCodePage, picture)) return;
    FPictureBytes += frame.Size;
    other.IsPicture = true;
    other.Mime = picture.Mime;
    other.PictureType = picture.Type;
    if (FWithPictures) FContents.Pictures.push_back(std::move(picture));
  }

  // Of several frames of a field the reader takes the last; a save drops the others.
  void Sort() {
    std::map<int, std::size_t> last;  // of each slot, the frame the reader takes
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
      if (FFrames[i].Slot >= 0) last[FFrames[i].Slot] = i;
    }
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
      TWalkedFrame& walked = FFrames[i];
      if (walked.Slot < 0 || last[walked.Slot] != i) {
        FContents.OtherFrames.push_back(std::move(walked.Frame));
      } else if (walked.Cut) {
        FContents.CutValues.push_back({walked.Frame.Id, walked.Frame.Size});
      }
    }
  }

  id3v2::TFrameWalk FWalk;
  bool FWithPictures;
  bool FWithFrames;
  const TCodePage& FCodePage;
  TTagContents& FContents;
  std::vector<TWalkedFrame> FFrames;
  std::string FData;
  std::int64_t FPictureBytes = 0;
  std::int64_t FCarriedBytes = 0;
};

// A size as a reader takes it in: bytes under a kilobyte, else whole kilobytes.
std::string SizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  return std::to_string((bytes + 512) / 1024) + " KB";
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

std::string BlockName(const TTagBlock& block) {
  return std::string(BlockKindName(block.Kind)) + " tag";
}

// A tag behind the audio, in the short account: an ID3v2 tag there is told from the one a save
// replaces.
std::string EndBlockName(const TTagBlock& block) {
  return BlockName(block) + (block.Kind == TBlockKind::ID3v2 ? " at the end" : "");
}

// The tags a save drops besides the one it replaces: those behind the first at the start, and
// every one behind the audio.
// Whether a save that keeps `keep` carries the frame into the new tag.
bool Kept(const TOtherFrame& frame, TKeep keep) {
  if (frame.IsPicture) return keep != TKeep::Fields;
  return keep == TKeep::Frames && !frame.Carried.empty();
}

std::vector<TTagBlock> DroppedTags(const TAudioBounds& bounds, bool behindTheFirst) {
  if (behindTheFirst)
    return {bounds.Before.begin() + std::min<std::size_t>(1, bounds.Before.size()),
            bounds.Before.end()};
  return bounds.After;
}

}  // namespace

TTagContents ReadTagContents(const platform::TFileReader& file, TKeep keep,
                             const TCodePage& codePage) {
  TTagContents contents;
  if (!file.IsOpen()) return contents;
  TByteSource source(file);
  TFrameReader(source, keep, codePage, contents).ReadAll();
  ReadAudioBounds(file, contents.Bounds);
  return contents;
}

std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, TKeep keep,
                                TTagContents& contents, const TCodePage& codePage) {
  contents = {};
  TByteSource source(file, size);
  TFrameReader(source, keep, codePage, contents).ReadAll();
  if (auto error = source.Error()) return error;
  return ReadAudioBounds(file, size, contents.Bounds);
}

TTagContents ReadTagContents(const platform::TFileReader& file, bool withPictures,
                             const TCodePage& codePage) {
  return ReadTagContents(file, withPictures ? TKeep::Pictures : TKeep::Fields, codePage);
}

std::error_code ReadTagContents(const platform::TFile& file, std::int64_t size, bool withPictures,
                                TTagContents& contents, const TCodePage& codePage) {
  return ReadTagContents(file, size, withPictures ? TKeep::Pictures : TKeep::Fields, contents,
                         codePage);
}

std::string LossSummary(const TTagContents& contents, bool keepPictures) {
  return LossSummary(contents, keepPictures ? TKeep::Pictures : TKeep::Fields);
}

std::vector<std::string> LossDetails(const TTagContents& contents, bool keepPictures) {
  return LossDetails(contents, keepPictures ? TKeep::Pictures : TKeep::Fields);
}

std::string CarriedFrames(const TTagContents& contents) {
  std::string frames;
  for (const TOtherFrame& frame : contents.OtherFrames) frames += frame.Carried;
  return frames;
}

std::string LossSummary(const TTagContents& contents, TKeep keep) {
  std::int64_t coverBytes = 0;
  std::int64_t pictureBytes = 0;
  std::size_t pictures = 0;
  bool lyrics = false;
  std::size_t others = 0;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    if (Kept(frame, keep)) continue;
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
  if (coverBytes > 0) parts.push_back("cover art (" + SizeText(coverBytes) + ")");
  if (pictures > 0)
    parts.push_back(Counted(pictures, "picture", "pictures") + " (" + SizeText(pictureBytes) + ")");
  if (lyrics) parts.push_back("lyrics");
  if (!contents.CutValues.empty())
    parts.push_back(Counted(contents.CutValues.size(), "value", "values") + " cut to " +
                    SizeText(id3v2::kValueLimit));
  if (contents.UnreadBytes > 0)
    parts.push_back("an unreadable part of the ID3v2 tag (" + SizeText(contents.UnreadBytes) + ")");
  if (const std::size_t count = DroppedTags(contents.Bounds, true).size(); count > 0)
    parts.push_back(Counted(count, "ID3v2 tag", "ID3v2 tags") + " behind the first");
  for (const TTagBlock& block : DroppedTags(contents.Bounds, false))
    parts.push_back(EndBlockName(block));
  if (others > 0) parts.push_back(Counted(others, "other frame", "other frames"));
  std::string summary;
  for (const std::string& part : parts) summary += (summary.empty() ? "" : ", ") + part;
  return summary;
}

std::vector<std::string> LossDetails(const TTagContents& contents, TKeep keep) {
  std::vector<std::string> lines;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    if (Kept(frame, keep)) continue;
    std::string line = frame.Id + ": ";
    if (frame.IsPicture) {
      line += PictureTypeName(frame.PictureType) + ", " + frame.Mime + ", ";
    }
    line += SizeText(frame.Size);
    if (keep == TKeep::Frames && !frame.NotCarried.empty()) line += " (" + frame.NotCarried + ")";
    lines.push_back(line);
  }
  for (const TCutValue& value : contents.CutValues) {
    lines.push_back(value.Id + ": cut to " + SizeText(id3v2::kValueLimit) + " of its " +
                    SizeText(value.Size));
  }
  if (contents.UnreadBytes > 0)
    lines.push_back("unreadable part of the ID3v2 tag: " + SizeText(contents.UnreadBytes));
  for (const TTagBlock& block : DroppedTags(contents.Bounds, true))
    lines.push_back(BlockName(block) + " behind the first: " + SizeText(block.Size));
  for (const TTagBlock& block : DroppedTags(contents.Bounds, false))
    lines.push_back(BlockName(block) + " at the end of the audio: " + SizeText(block.Size));
  return lines;
}

std::string BuildPictureFrame(const TPicture& picture) {
  std::string description = picture.StoredDescription;
  if (description.empty()) {
    description = FitsLatin1(picture.Description)
                      ? '\0' + EncodeLatin1(picture.Description)
                      : '\x01' + EncodeUtf16LeWithMark(picture.Description);
  }
  const bool wide = description.front() == '\x01';
  std::string data = description.front() + picture.Mime + '\0' + static_cast<char>(picture.Type) +
                     description.substr(1) + std::string(wide ? 2 : 1, '\0') + picture.Data;
  std::string frame = "APIC";
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  frame += std::string(2, '\0');
  return frame + data;
}

}  // namespace sorrelwright
