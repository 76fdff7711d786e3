#include "library/save_track.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/paths.h"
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

std::string Quoted(std::string_view path) {
  return "'" + std::string(path) + "'";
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

std::string SaveFailure(const std::string& path, std::error_code error) {
  return Quoted(path) + ": " + PlainWords(error, path) + "; the file was left as it was";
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
  const std::string target =
      BuildTargetName(request.NamingPattern, NamingFieldsOf(request.Fields), request.Path);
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
  const std::string target = PlannedTarget(request, result);

  SetFields(request.Fields, track.V2Tag);
  // The new file stays locked until it has its new name, so that a second save of the file at
  // the same time fails cleanly instead of working on a file being renamed.
  platform::TFile held;
  std::error_code writeError;
  result.Saved = track.V2Tag.WriteTagWithoutTrailer(result.Path, &writeError, &held);
  if (!result.Saved) {
    result.WriteError = SaveFailure(result.Path, writeError);
    return result;
  }
  if (!target.empty()) RenameTo(target, request, result);
  return result;
}

std::string RenameErrorMessage(const TSaveResult& result) {
  return std::string(kRenameErrorLine) + result.RenameError;
}

std::string SaveErrorMessage(const TSaveResult& result) {
  return std::string(kSaveErrorLine) + result.WriteError;
}

}  // namespace sorrelwright
