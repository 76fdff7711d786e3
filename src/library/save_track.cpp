#include "library/save_track.h"

#include "platform/files.h"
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

// Renames to the pattern's name when that names no file; the result keeps the old path otherwise.
void RenameAfterPattern(const TSaveRequest& request, TSaveResult& result) {
  const std::string target =
      BuildTargetName(request.NamingPattern, NamingFieldsOf(request.Fields), request.Path);
  // A target equal to the current path exists, so a fitting name is never touched.
  if (platform::FileExists(target)) return;
  if (const auto error = platform::RenameNoReplace(request.Path, target)) {
    result.RenameError = error.message();
    return;
  }
  result.Path = target;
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
  if (request.Rename) RenameAfterPattern(request, result);

  SetFields(request.Fields, track.V2Tag);
  track.V1Tag.StripTag(result.Path);  // a trailer that stays does not stop the save
  std::error_code writeError;
  result.Saved = track.V2Tag.WriteTag(result.Path, &writeError);
  if (!result.Saved) {
    result.WriteError = writeError ? writeError.message() : std::string(kUnknownWriteError);
  }
  return result;
}

std::string RenameErrorMessage(const TSaveResult& result) {
  return std::string(kRenameErrorLine) + result.RenameError;
}

std::string SaveErrorMessage(const TSaveResult& result) {
  return std::string(kSaveErrorLine) + result.WriteError;
}

}  // namespace sorrelwright
