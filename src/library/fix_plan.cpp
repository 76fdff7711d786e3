/*
 * Plans tag and file name fixes for MP3 files and carries them out. PlanFix loads one file and
 * records its proposed and old values, then SettleFix derives the new values, the target name and
 * the skip reason from them. SettleFix can run again on the same entry after a change of fields,
 * renaming or pattern without loading the tags again, but a new source order needs a new PlanFix,
 * since the proposals are made there. ApplyFix turns a settled entry into a save request.
 */
#include "library/fix_plan.h"

#include "platform/file_queries.h"
#include "platform/folders.h"
#include "tags/id3v1.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

// The ID3v2 value of a field as the panel shows it.
std::string V2Value(const TID3v2& tag, TFixField field) {
  // A track number of 0 means none and gives an empty text, not "0".
  switch (field) {
    case TFixField::Artist:
      return tag.Artist;
    case TFixField::Title:
      return tag.Title;
    case TFixField::Album:
      return tag.Album;
    case TFixField::Track:
      return tag.Track != 0 ? std::to_string(tag.Track) : std::string();
    case TFixField::Year:
      return tag.Year;
    case TFixField::Genre:
      return tag.Genre;
  }
  return {};
}

bool AllAscii(const TID3v1& tag) {
  for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Comment}) {
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}

// Reads the trailer again in the code page its bytes suggest, when they suggest one: never for
// ASCII texts, which read alike in every code page offered.
std::string ReadV1InItsCodePage(const std::string& path, TMP3File& track) {
  TID3v1::TTrailer trailer;
  // The tests run from cheap to costly, so the trailer is read from disk only for a tag with
  // non-ASCII text. Each early return leaves V1Tag as Load decoded it.
  if (!track.V1Tag.HasTag || AllAscii(track.V1Tag) || !ReadTrailer(path, trailer)) return {};
  const std::optional<TCodePage> suggested = SuggestTrailerCodePage(trailer, track.CodePage);
  if (!suggested) return {};
  track.V1Tag.Decode(trailer, *suggested);
  return suggested->Name();
}

// A file whose tag already is what the fix would write, under the name it would get.
bool AlreadyFixed(const TFixEntry& entry) {
  // Matching values are not enough: a file with the right fields and name but without the saved
  // form still counts as needing the fix.
  for (const TFixField field : kFixFields) {
    if (entry.Changes(field)) return false;
  }
  return entry.Target == entry.Path && entry.SavedForm;
}

// The first reason that applies wins, and an empty result means the file is to be fixed. The tests
// look at the new values, so those and Target must be set before the call.
std::string SkipReason(const TFixEntry& entry) {
  if (IsBlank(entry.NewValue(TFixField::Artist))) return "no artist in any source";
  if (IsBlank(entry.NewValue(TFixField::Title))) return "no title in any source";
  if (AlreadyFixed(entry)) return "already fixed";
  return {};
}

// False once `visit` asked to stop.
bool WalkFolder(const std::string& folder, dev_t device,
                const std::function<bool(const std::string&)>& visit) {
  // `folder` must end in "/", as names are appended to it directly. The files of a folder are
  // visited before its subfolders are entered, and a false from `visit` passes up through every
  // level of the recursion.
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolder(folder, entries);
  for (const auto& entry : entries) {
    const bool file = entry.Kind == platform::TEntryKind::File && !entry.IsLink;
    if (file && platform::MatchesMask(entry.Name, "*.mp3") && !visit(folder + entry.Name))
      return false;
  }
  for (const auto& entry : entries) {
    // Skipping links and other devices keeps the walk inside one file system and out of link
    // cycles.
    const bool descend = entry.Kind == platform::TEntryKind::Folder && !entry.IsLink &&
                         entry.Name.front() != '.' && entry.Device == device;
    if (descend && !WalkFolder(folder + entry.Name + "/", device, visit)) return false;
  }
  return true;
}

// A field of TSaveFields, const or not.
template <typename TFields>
auto& FieldIn(TFields& fields, TFixField field) {
  // One switch serves both FieldOf overloads, as `auto&` takes on the constness of `fields`. Genre
  // leaves the switch for the final return, so that every path yields a reference.
  switch (field) {
    case TFixField::Artist:
      return fields.Artist;
    case TFixField::Title:
      return fields.Title;
    case TFixField::Album:
      return fields.Album;
    case TFixField::Track:
      return fields.Track;
    case TFixField::Year:
      return fields.Year;
    case TFixField::Genre:
      break;
  }
  return fields.Genre;
}

}  // namespace

void ForEachMp3File(const std::string& folder,
                    const std::function<bool(const std::string&)>& visit) {
  dev_t device = 0;
  if (platform::FolderDevice(folder, device)) return;
  // The slash is added when missing: "music" is walked as "music/", and a file in it is visited as
  // "music/a.mp3".
  WalkFolder(folder.ends_with('/') ? folder : folder + "/", device, visit);
}

TFixEntry PlanFix(const std::string& path, const TFixSettings& settings, TMP3File& track,
                  const TPlannedName& planned) {
  TFixEntry entry;
  entry.Path = path;
  entry.Target = path;
  if (!platform::FileExists(path)) {
    // This value also marks the entry for SettleFix, which leaves it alone because no tags were
    // loaded for it.
    entry.Skip = kNoSuchFile;
    return entry;
  }
  track.Load(path);
  // This may decode V1Tag again in place, so it has to come after Load and before ProposeValues,
  // which reads the ID3v1 texts.
  entry.V1CodePage = ReadV1InItsCodePage(path, track);
  entry.Proposals = ProposeValues(track, settings.Order);
  for (const TFixField field : kFixFields)
    entry.Old[static_cast<std::size_t>(field)] = V2Value(track.V2Tag, field);
  entry.SavedForm = !track.V1Tag.HasTag && track.V2Tag.Version == 3 &&
                    track.V2Tag.Comment.starts_with(kSavedMarker);
  SettleFix(entry, settings, planned);
  return entry;
}

void SettleFix(TFixEntry& entry, const TFixSettings& settings, const TPlannedName& planned) {
  if (entry.Skip == kNoSuchFile) return;
  // A field switched off keeps its ID3v2 value: with genre off, an old "Pop" stays even if "Rock"
  // was proposed.
  for (std::size_t i = 0; i < kFixFieldCount; ++i)
    entry.New[i] = settings.Fields[i] ? entry.Proposals[i].Value : entry.Old[i];
  // An earlier settling may have left another name here, so the target starts again from the
  // file's own path.
  entry.Target = entry.Path;
  if (settings.Rename) {
    // The name is built from the new values, which is why they are filled in first.
    entry.Target = BuildTargetName(settings.NamingPattern, NamingFieldsOf(SaveFieldsOf(entry)),
                                   entry.Path, planned);
  }
  // This comes after the target is known, since "already fixed" compares Target with Path.
  entry.Skip = SkipReason(entry);
  // A skipped file keeps its name, whatever the pattern gave.
  if (!entry.Skip.empty()) entry.Target = entry.Path;
}

std::string& FieldOf(TSaveFields& fields, TFixField field) {
  return FieldIn(fields, field);
}

const std::string& FieldOf(const TSaveFields& fields, TFixField field) {
  return FieldIn(fields, field);
}

TSaveFields SaveFieldsOf(const TFixEntry& entry) {
  TSaveFields fields;
  for (const TFixField field : kFixFields) FieldOf(fields, field) = entry.NewValue(field);
  return fields;
}

// The field values come from the entry, but renaming and the pattern come from `settings`, so pass
// the settings the entry was last settled with. The planned Target is not handed over, and Skip is
// not consulted here.
TSaveResult ApplyFix(const TFixEntry& entry, const TFixSettings& settings, const TJournal* journal,
                     TMP3File& track) {
  TSaveRequest request;
  request.Path = entry.Path;
  request.NamingPattern = settings.NamingPattern;
  request.Rename = settings.Rename;
  request.KeepPictures = settings.KeepPictures;
  request.KeepFrames = settings.KeepFrames;
  request.Journal = journal;
  request.JournalGroup = settings.JournalGroup;
  request.Fields = SaveFieldsOf(entry);
  return SaveTrack(request, track);
}

}  // namespace sorrelwright
