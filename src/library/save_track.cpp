#include "library/save_track.h"

#include <cerrno>
#include <ctime>

#include "platform/files.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/rewrite.h"
#include "tags/tag_contents.h"
#include "tags/tag_rewrite.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

constexpr std::string_view kRenameErrorLine = "Could not rename the file\r\n";
constexpr std::string_view kSaveErrorLine = "Could not save IDv2 stuff to file\r\n";
// A rewrite that fails without a system error of its own.
constexpr std::string_view kUnknownWriteError = "The file could not be rewritten.";

void SetFields(const TSaveFields& fields, TID3v2& tag) {
  tag.SetTitle(Trim(fields.Title));
  tag.SetArtist(Trim(fields.Artist));
  tag.SetAlbum(Trim(fields.Album));
  tag.SetYear(Trim(fields.Year));
  tag.SetGenre(Trim(fields.Genre));
  tag.SetTrack(SavedTrackNumber(fields.Track));
  tag.SetComment(kSavedMarker);
}

// What went wrong with the file at `path`, in plain words where a user can act on it; the
// system's text otherwise.
std::string PlainWords(std::error_code error, const std::string& path) {
  using std::errc;
  if (error == errc::operation_would_block || error == errc::resource_unavailable_try_again) {
    return "another program holds the file (it keeps it locked)";
  }
  if (error == errc::permission_denied || error == errc::operation_not_permitted) {
    if (!platform::MayWrite(platform::FolderPart(path))) {
      return "the folder is read-only for you (" + error.message() + ")";
    }
    return "you may not read or replace the file (" + error.message() + ")";
  }
  if (error == errc::read_only_file_system) return "the folder is on a read-only file system";
  if (error == errc::no_space_on_device ||
      error == std::error_code(EDQUOT, std::generic_category())) {
    return "the disk is full (" + error.message() + ")";
  }
  if (error == errc::filename_too_long) return "the name is longer than the folder allows";
  if (error == errc::no_such_file_or_directory) return "the file is gone";
  if (error == errc::value_too_large) return "the new tag is too large";
  return error ? error.message() : std::string(kUnknownWriteError);
}

std::string SaveFailure(const std::string& path, std::error_code error, const TJournal* journal) {
  const bool undoHolds = journal != nullptr && journal->UndoRunning() &&
                         (error == std::errc::operation_would_block ||
                          error == std::errc::resource_unavailable_try_again);
  const std::string why = undoHolds
                              ? "an undo in progress holds the file; save again when it is done"
                              : PlainWords(error, path);
  return Quoted(path) + ": " + why + "; the file was left as it was";
}

std::string RenameFailure(const std::string& from, const std::string& to, std::error_code error) {
  return Quoted(from) + " was not renamed to " + Quoted(platform::FileNameView(to)) + ": " +
         PlainWords(error, to);
}

// The path the pattern names when the save is to rename and it differs from the file's; empty
// otherwise. A name too long for the folder is reported here, before anything changes; the save
// then goes on under the old name.
std::string PlannedTarget(const TSaveRequest& request, TSaveResult& result) {
  if (!request.Rename) return {};
  const TNamingFields fields = NamingFieldsOf(request.Fields);
  // A name of the extension alone would hide the file.
  if (platform::FileNameView(UnnumberedTargetName(request.NamingPattern, fields, request.Path)) ==
      ".mp3") {
    result.RenameError = Quoted(request.Path) +
                         " was not renamed: the pattern makes no name of "
                         "these fields";
    return {};
  }
  const std::string target = BuildTargetName(request.NamingPattern, fields, request.Path);
  if (target == request.Path) return {};
  if (const auto error = platform::CheckNameLength(target)) {
    result.RenameError = RenameFailure(request.Path, target, error);
    return {};
  }
  return target;
}

// Renames the saved file to `target`, never replacing a file: when another program takes the
// name at the last moment, the next free number of the pattern's name is taken.
void RenameTo(std::string target, const TSaveRequest& request, TSaveResult& result) {
  for (;;) {
    const auto error = platform::RenameNoReplace(result.Path, target);
    if (!error) {
      result.Path = target;
      platform::SyncFolder(
          platform::FolderPart(target));  // done: a flush that fails undoes nothing
      return;
    }
    const std::string next =
        error == std::errc::file_exists
            ? BuildTargetName(request.NamingPattern, NamingFieldsOf(request.Fields), result.Path)
            : target;
    if (next == result.Path) return;  // the numbering came to the name the file has
    if (next == target) {
      result.RenameError = RenameFailure(result.Path, target, error);
      return;
    }
    target = next;
  }
}

// Where the pictures' bytes lie in the old tag: the journal stores them apart, once each.
std::vector<std::size_t> PictureCuts(const std::string& head, const TTagContents& contents) {
  std::vector<std::size_t> cuts;
  for (const TPicture& picture : contents.Pictures) {
    const std::size_t at = picture.Data.empty() ? std::string::npos : head.find(picture.Data);
    if (at == std::string::npos) continue;
    cuts.push_back(at);
    cuts.push_back(at + picture.Data.size());
  }
  return cuts;
}

// Records in the journal the bytes the rewrite removes: the old tag before the audio and the old
// tags after it.
std::error_code RecordRemoved(const TJournal& journal, const platform::TFile& old,
                              std::int64_t size, const platform::TRewritePlan& plan,
                              const TTagContents& contents, TJournalRun& run, bool& journalFailed) {
  TJournalEntry& entry = run.Entries.front();
  std::string head, tail;
  if (auto error = platform::ReadOldBytes(old, 0, plan.KeepFrom, head)) return error;
  if (auto error = platform::ReadOldBytes(old, plan.KeepTo, size, tail)) return error;
  std::error_code error =
      journal.StoreBlob(head, PictureCuts(head, contents), entry.HeadBlob, run.BlobBytes);
  if (!error) error = journal.StoreBlob(tail, {}, entry.TailBlob, run.BlobBytes);
  journalFailed = static_cast<bool>(error);
  if (error) return error;
  platform::TFileStatus status;
  if (auto error = platform::StatusOf(old, status)) return error;
  entry.ModifiedBeforeNs = platform::Nanoseconds(status.Modified);
  entry.HeadSizeAfter = static_cast<std::int64_t>(plan.Head.size());
  entry.TailSizeAfter = static_cast<std::int64_t>(plan.Tail.size());
  return {};
}

// The frames the new tag carries beyond the fields.
std::string MoreFrames(const TTagContents& contents, TKeep keep) {
  std::string frames;
  for (const TPicture& picture : contents.Pictures) frames += BuildPictureFrame(picture);
  if (keep == TKeep::Frames) frames += CarriedFrames(contents);
  return frames;
}

TKeep KeepOf(const TSaveRequest& request) {
  if (request.KeepFrames) return TKeep::Frames;
  return request.KeepPictures ? TKeep::Pictures : TKeep::Fields;
}

// Rewrites the file with the new tag: with the old pictures when asked, recording what it drops
// in the result and, when there is a journal, how to undo it.
bool RewriteForSave(const TSaveRequest& request, const TMP3File& track, const std::string& toPath,
                    TSaveResult& result, platform::TFile& held, TJournalRun& run,
                    std::error_code& failure, bool& journalFailed) {
  const TID3v2& tag = track.V2Tag;
  run.Time = static_cast<std::int64_t>(std::time(nullptr));
  run.Kind = "save";
  run.Id = NewRunId();
  run.Group = request.JournalGroup;
  run.Entries.resize(1);
  run.Entries.front().Action = TJournalAction::Rewrite;
  run.Entries.front().FromPath = platform::AbsolutePath(request.Path);
  run.Entries.front().ToPath = platform::AbsolutePath(toPath);
  TTagRewriteOptions options;
  options.Planned = [&](const platform::TFile& old, std::int64_t size,
                        platform::TRewritePlan& plan) -> std::error_code {
    TTagContents contents;
    const bool journal = request.Journal != nullptr && request.Journal->Enabled();
    const TKeep keep = KeepOf(request);
    // The journal stores the pictures apart from the rest of the old tag, once each.
    const TKeep read = keep == TKeep::Fields && journal ? TKeep::Pictures : keep;
    if (auto error = ReadTagContents(old, size, read, contents, track.V2CodePage)) return error;
    if (keep != TKeep::Fields) {
      const std::string more = MoreFrames(contents, keep);
      if (!more.empty()) plan.Head = tag.BuildTag(more);
      if (plan.Head.size() - 10 > kMaxTagBody)
        return std::make_error_code(std::errc::value_too_large);
    }
    result.Dropped = LossDetails(contents, keep);
    if (!journal) return {};
    if (auto error = FingerprintOf(old, run.Entries.front().Before)) return error;
    return RecordRemoved(*request.Journal, old, size, plan, contents, run, journalFailed);
  };
  if (request.Journal != nullptr && request.Journal->Enabled()) {
    options.BeforePlace = [&](const platform::TFile& fresh) -> std::error_code {
      if (auto error = FingerprintOf(fresh, run.Entries.front().After)) return error;
      const auto error = request.Journal->Append(run);
      journalFailed = static_cast<bool>(error);
      return error;
    };
  }
  const bool saved = tag.WriteTagWithoutTrailer(result.Path, &failure, &held, &options);
  if (!saved) result.Dropped.clear();
  return saved;
}

}  // namespace

TNamingFields NamingFieldsOf(const TSaveFields& fields) {
  return {
      .Title = fields.Title, .Artist = fields.Artist, .Album = fields.Album, .Track = fields.Track};
}

std::uint8_t SavedTrackNumber(std::string_view trackText) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(StrToIntDef(trackText, 0)) & 0xFFu);
}

TSaveResult SaveTrack(const TSaveRequest& request, TMP3File& track) {
  TSaveResult result;
  result.Path = request.Path;
  if (!platform::FileExists(request.Path)) return result;
  result.FileFound = true;
  const TJournal* journal = request.Journal;
  if (journal != nullptr && journal->Missing()) {
    result.WriteError = JournalFailureMessage(*journal, TJournalError::NoStateFolder, "the save");
    return result;
  }
  const std::string target = PlannedTarget(request, result);

  SetFields(request.Fields, track.V2Tag);
  // The new file stays locked until it has its new name, so that a second save of the file at
  // the same time fails cleanly instead of working on a file being renamed.
  platform::TFile held;
  std::error_code writeError;
  bool journalFailed = false;
  TJournalRun run;
  result.Saved = RewriteForSave(request, track, target.empty() ? result.Path : target, result, held,
                                run, writeError, journalFailed);
  if (!result.Saved) {
    result.WriteError = journalFailed ? JournalFailureMessage(*journal, writeError, "the save")
                                      : SaveFailure(result.Path, writeError, journal);
    return result;
  }
  if (!target.empty()) RenameTo(target, request, result);
  if (journal != nullptr && journal->Enabled()) {
    // What the save did: the name the file got, which a name taken meanwhile may have numbered.
    TJournalDone done;
    done.Id = run.Id;
    const std::string now = platform::AbsolutePath(result.Path);
    if (now != run.Entries.front().ToPath) done.Renamed.emplace_back(0, now);
    journal->AppendDone(done);  // without it, an undo finds the file by its fingerprint
  }
  platform::RemoveStrayTemporaries(platform::FolderPart(result.Path));
  return result;
}

std::string RenameErrorMessage(const TSaveResult& result) {
  return std::string(kRenameErrorLine) + result.RenameError;
}

std::string SaveErrorMessage(const TSaveResult& result) {
  return std::string(kSaveErrorLine) + result.WriteError;
}

}  // namespace sorrelwright
