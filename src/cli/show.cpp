// sorrelwright-cli show: the three sources of each file, one JSON object per line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "json.h"
#include "library/track.h"
#include "options.h"
#include "platform/file_reader.h"
#include "tags/tag_contents.h"

namespace sorrelwright::cli {

// Prints one JSON line for each file, built from two readings of it: the track model gives the two
// tags and the file name's fields, and ReadTagContents gives what lies around them. RunShow
// settles the options once, then opens, loads and prints file after file. TrackLine joins both
// readings, with ExtraObject and BlockObjects building the nested parts. A file that can't be
// opened turns the exit status to 1 but doesn't stop the loop.
extern const char* const kShowHelp =
    "usage: sorrelwright-cli show [--codepage NAME] [--v2-codepage NAME]\n"
    "       [--] FILE...\n"
    "\n"
    "Prints, for each file, one line holding a JSON object with what the program\n"
    "reads from it:\n"
    "  path       the file as given; a path that is no valid UTF-8 has its bytes\n"
    "             in hexadecimal in path_hex as well\n"
    "  v1         the ID3v1 trailer: present, version (layout 1 or 2), title,\n"
    "             artist, album, year, comment, track, genre_index, genre\n"
    "  v2         the ID3v2 tag: present, version, tag_size, title, artist,\n"
    "             album, track, year, genre, comment (its text alone); with\n"
    "             --v2-codepage also read_in_codepage, the fields that code page\n"
    "             made other than Latin-1 would have\n"
    "  file_name  what the file name says: present, artist, title, album, track,\n"
    "             year\n"
    "  extra      what a save drops: frames (the other frames of the ID3v2 tag:\n"
    "             id, size, and for pictures picture_type and mime), cut_values\n"
    "             (values longer than the 64 KiB read: id, size), unreadable_bytes\n"
    "             (of the ID3v2 tag, padding not counted), audio (start and end:\n"
    "             where the audio lies), front_tags (ID3v2 tags behind the first)\n"
    "             and end_tags (the ID3v1, APEv2, Lyrics3v2 and ID3v2 tags behind\n"
    "             the audio), each with kind, offset and size, and save_drops (a\n"
    "             short account, empty when nothing is lost)\n"
    "\n"
    "  --codepage NAME     the code page of ID3v1 texts: Windows-1252 (the\n"
    "                      default), Windows-1250, Windows-1251, KOI8-R,\n"
    "                      Shift_JIS, GBK, Big5, EUC-KR, ...\n"
    "  --v2-codepage NAME  read the ID3v2 texts stored as single bytes (Latin-1\n"
    "                      by the standard) in this code page instead\n"
    "\n"
    "A file that cannot be read is reported on stderr; the others are still shown.\n"
    "exit status: 0 all shown, 1 some file could not be read, 2 a usage error\n";

namespace {

// Keeps the order of the blocks, and an empty list gives an empty list, so the key it fills is
// present even when there are no tags to name.
std::vector<TJsonObject> BlockObjects(const std::vector<TTagBlock>& blocks) {
  std::vector<TJsonObject> objects;
  for (const TTagBlock& block : blocks) {
    objects.push_back(TJsonObject()
                          .Field("kind", BlockKindName(block.Kind))
                          .Field("offset", static_cast<long long>(block.Offset))
                          .Field("size", static_cast<long long>(block.Size)));
  }
  return objects;
}

// Builds the "extra" object. Its keys are set on every call, so a file with nothing to lose shows
// empty lists instead of missing keys.
TJsonObject ExtraObject(const TTagContents& contents) {
  std::vector<TJsonObject> frames;
  for (const TOtherFrame& frame : contents.OtherFrames) {
    TJsonObject object;
    // Field changes the object itself as well as returning it for chaining; the result of this
    // statement is not used, and the picture fields below are added to the same object.
    object.Field("id", frame.Id).Field("size", static_cast<long long>(frame.Size));
    // Only pictures get these two keys, so whoever reads the output must expect frames without
    // them.
    if (frame.IsPicture) {
      object.Field("picture_type", static_cast<long long>(frame.PictureType))
          .Field("mime", frame.Mime);
    }
    frames.push_back(object);
  }
  std::vector<TJsonObject> cutValues;
  for (const TCutValue& value : contents.CutValues) {
    cutValues.push_back(
        TJsonObject().Field("id", value.Id).Field("size", static_cast<long long>(value.Size)));
  }
  const TAudioBounds& bounds = contents.Bounds;
  // The first front tag is the one shown under "v2", so only those behind it are listed. With
  // three blocks the last two are copied, with one none. The min keeps the start at begin() when
  // there are no blocks, since begin() + 1 would then lie past the end.
  const std::vector<TTagBlock> behindTheFirst(
      bounds.Before.begin() + std::min<std::size_t>(1, bounds.Before.size()), bounds.Before.end());
  TJsonObject extra;
  extra.Field("frames", frames)
      .Field("cut_values", cutValues)
      .Field("unreadable_bytes", static_cast<long long>(contents.UnreadBytes))
      .Field("audio", TJsonObject()
                          .Field("start", static_cast<long long>(bounds.Start))
                          .Field("end", static_cast<long long>(bounds.End)))
      .Field("front_tags", BlockObjects(behindTheFirst))
      .Field("end_tags", BlockObjects(bounds.After))
      .Field("save_drops", LossSummary(contents));
  return extra;
}

// The names of the ID3v2 fields the code page chosen for them read otherwise than Latin-1.
std::vector<std::string> FieldsReadInCodePage(const TID3v2& tag) {
  // The names equal the keys of the "v2" object, so a reader can look up the value of a listed
  // field directly. The output follows the order of this table; a new field needs an entry here to
  // be reported.
  static constexpr std::pair<TV2Field, const char*> kNames[] = {
      {TV2Field::Title, "title"},    {TV2Field::Artist, "artist"}, {TV2Field::Album, "album"},
      {TV2Field::Track, "track"},    {TV2Field::Year, "year"},     {TV2Field::Genre, "genre"},
      {TV2Field::Comment, "comment"}};
  std::vector<std::string> names;
  for (const auto& [field, name] : kNames) {
    if (tag.ReadThroughCodePage(field)) names.emplace_back(name);
  }
  return names;
}

// Returns the object without a line break, which the caller adds. The values of each source are
// printed even when its "present" is false, so "present" is what tells a missing tag from an empty
// one.
std::string TrackLine(const std::string& path, const TMP3File& track, const TTagContents& contents,
                      bool v2CodePage) {
  const TID3v1& v1 = track.V1Tag;
  const TID3v2& v2 = track.V2Tag;
  const TFileMP3Info& name = track.FileInfo;
  TJsonObject v1Object;
  // The genre is given twice, as the number stored in the track model and as the text GenreText
  // makes of it.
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
  // The key depends on the option, not on the result: an empty list means that no field was read
  // otherwise, a missing key that no code page was asked for.
  if (v2CodePage) v2Object.Field("read_in_codepage", FieldsReadInCodePage(v2));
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
  TOptions options = ReadOptions(arguments, {kCodePageOption, kV2CodePageOption}, {});
  // One track serves all files, so the code pages set here, before the loop, apply to each Load.
  TMP3File track;
  track.CodePage = ReadCodePage(options);
  track.V2CodePage = ReadCodePage(options, kV2CodePageOption);
  // Looks at whether the option was given, not at its value, because track.V2CodePage holds a code
  // page object in either case.
  const bool v2CodePage = options.Values.contains(kV2CodePageOption);
  // Both usage checks come before the loop, so a wrong command line prints no object at all.
  if (!options.Error.empty()) return UsageError("show", options.Error);
  if (options.Operands.empty()) return UsageError("show", "no file given");
  int status = 0;
  for (const std::string& path : options.Operands) {
    // The track model turns a file it cannot read into empty tags; say why instead.
    platform::TFileReader file;
    if (const auto error = file.Open(path)) {
      // Lines already printed may still sit in the buffer of stdout. Flushing them first keeps the
      // order when both streams go to one place: for a good, a bad and a good file, the message
      // stands between the two objects.
      std::fflush(stdout);
      std::fprintf(stderr, "sorrelwright-cli show: %s: %s\n", JsonString(path).c_str(),
                   error.message().c_str());
      status = 1;
      // Goes on with the next file; status stays 1, as nothing in the loop sets it back to 0.
      continue;
    }
    track.Load(path);
    // Works on the reader opened above, while Load is given the path, so the reader has to stay
    // open until here.
    const TTagContents contents = ReadTagContents(file, false, track.V2CodePage);
    const std::string line = TrackLine(path, track, contents, v2CodePage) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  // The last lines may leave the buffer only now, for instance onto a full disk. Without this
  // check such a loss would end with status 0. The perror has to follow at once, as another call
  // could change errno.
  if (std::fflush(stdout) != 0) {
    std::perror("sorrelwright-cli show: writing the output");
    return 1;
  }
  return status;
}

}  // namespace sorrelwright::cli
