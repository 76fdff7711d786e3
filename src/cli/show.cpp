// sorrelwright-cli show: the three sources of each file, one JSON object per line.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"
#include "library/track.h"
#include "platform/file_reader.h"
#include "tags/tag_contents.h"

namespace sorrelwright::cli {

extern const char* const kShowHelp =
    "usage: sorrelwright-cli show [--codepage NAME] [--] FILE...\n"
    "\n"
    "Prints, for each file, one line holding a JSON object with what the program\n"
    "reads from it:\n"
    "  path       the file as given; a path that is no valid UTF-8 has its bytes\n"
    "             in hexadecimal in path_hex as well\n"
    "  v1         the ID3v1 trailer: present, version (layout 1 or 2), title,\n"
    "             artist, album, year, comment, track, genre_index, genre\n"
    "  v2         the ID3v2 tag: present, version, tag_size, title, artist,\n"
    "             album, track, year, genre, comment\n"
    "  file_name  what the file name says: present, artist, title, album, track,\n"
    "             year\n"
    "  extra      what a save drops: frames (the other frames of the ID3v2 tag:\n"
    "             id, size, and for pictures picture_type and mime), end_tags\n"
    "             (APEv2 and Lyrics3v2 tags behind the audio: kind, offset, size)\n"
    "             and save_drops (a short account, empty when nothing is lost)\n"
    "\n"
    "  --codepage NAME  the code page of ID3v1 texts and of ID3v2 texts stored as\n"
    "                   single bytes: Windows-1252 (the default), Windows-1250,\n"
    "                   Windows-1251, KOI8-R, Shift_JIS, GBK, Big5, EUC-KR, ...\n"
    "\n"
    "A file that cannot be read is reported on stderr; the others are still shown.\n"
    "exit status: 0 all shown, 1 some file could not be read, 2 a usage error\n";

namespace {

TJsonObject ExtraObject(const TTagContents& contents) {
  std::vector<TJsonObject> frames;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    TJsonObject object;
    object.Field("id", frame.Id).Field("size", static_cast<long long>(frame.Size));
    if (frame.IsPicture) {
      object.Field("picture_type", static_cast<long long>(frame.PictureType))
          .Field("mime", frame.Mime);
    }
    frames.push_back(object);
  }
  std::vector<TJsonObject> endTags;
  for (const TEndBlock& block : contents.EndBlocks) {
    endTags.push_back(TJsonObject()
                          .Field("kind", block.Kind)
                          .Field("offset", static_cast<long long>(block.Offset))
                          .Field("size", static_cast<long long>(block.Size)));
  }
  TJsonObject extra;
  extra.Field("frames", frames)
      .Field("end_tags", endTags)
      .Field("save_drops", LossSummary(contents));
  return extra;
}

std::string TrackLine(const std::string& path, const TMP3File& track,
                      const TTagContents& contents) {
  const TID3v1& v1 = track.V1Tag;
  const TID3v2& v2 = track.V2Tag;
  const TFileMP3Info& name = track.FileInfo;
  TJsonObject v1Object;
  v1Object.Field("present", v1.HasTag)
      .Field("version", static_cast<long long>(v1.Version))
      .Field("title", v1.Title)
      .Field("artist", v1.Artist)
      .Field("album", v1.Album)
      .Field("year", v1.Year)
      .Field("comment", v1.Comment)
      .Field("track", static_cast<long long>(v1.Track))
      .Field("genre_index", static_cast<long long>(v1.Genre))
      .Field("genre", v1.GenreText());
  TJsonObject v2Object;
  v2Object.Field("present", v2.HasTag)
      .Field("version", static_cast<long long>(v2.Version))
      .Field("tag_size", static_cast<long long>(v2.TagSize))
      .Field("title", v2.Title)
      .Field("artist", v2.Artist)
      .Field("album", v2.Album)
      .Field("track", static_cast<long long>(v2.Track))
      .Field("year", v2.Year)
      .Field("genre", v2.Genre)
      .Field("comment", v2.Comment);
  TJsonObject nameObject;
  nameObject.Field("present", name.HasFileInfo)
      .Field("artist", name.Artist)
      .Field("title", name.Title)
      .Field("album", name.Album)
      .Field("track", static_cast<long long>(name.Track))
      .Field("year", name.Year);
  TJsonObject line;
  line.Path("path", path)
      .Field("v1", v1Object)
      .Field("v2", v2Object)
      .Field("file_name", nameObject)
      .Field("extra", ExtraObject(contents));
  return line.Text();
}

}  // namespace

int RunShow(const TArguments& arguments) {
  TOptions options = ReadOptions(arguments, {kCodePageOption}, {});
  TMP3File track;
  track.CodePage = ReadCodePage(options);
  if (!options.Error.empty()) return UsageError("show", options.Error);
  if (options.Operands.empty()) return UsageError("show", "no file given");
  int status = 0;
  for (const std::string& path : options.Operands) {
    // The track model turns a file it cannot read into empty tags; say why instead.
    platform::TFileReader file;
    if (const auto error = file.Open(path)) {
      std::fflush(stdout);
      std::fprintf(stderr, "sorrelwright-cli show: %s: %s\n", JsonString(path).c_str(),
                   error.message().c_str());
      status = 1;
      continue;
    }
    track.Load(path);
    const std::string line = TrackLine(path, track, ReadTagContents(file, false)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (std::fflush(stdout) != 0) {
    std::perror("sorrelwright-cli show: writing the output");
    return 1;
  }
  return status;
}

}  // namespace sorrelwright::cli
