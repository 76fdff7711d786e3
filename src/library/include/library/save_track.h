// Saving a track: the new ID3v2 fields with the marker, the file rewritten without its ID3v1
// trailer, then the rename after the naming pattern. The window's Save and the command line
// share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/journal.h"
#include "library/naming.h"
#include "library/track.h"

namespace sorrelwright {

// The six ID3v2 values as they stand in their boxes (untrimmed).
struct TSaveFields {
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Year;
  std::string Genre;
  std::string Track;
};

struct TSaveRequest {
  std::string Path;           // the file to save
  std::string NamingPattern;  // see naming.h
  bool Rename = true;         // give the file the name the pattern builds
  bool KeepPictures = false;  // carry the old tag's pictures into the new one
  // Carry every frame of the old tag the save does not write (pictures included) into the new
  // one, as far as version 2.3 has a form for it; the fields are always the request's, an empty
  // one left out.
  bool KeepFrames = false;
  // Where the save records how to undo it before the new file takes the old one's place; none
  // when null.
  const TJournal* Journal = nullptr;
  std::string JournalGroup;  // the group the save's run joins in the journal; none when empty
  TSaveFields Fields;
};

struct TSaveResult {
  bool FileFound = false;   // false: no file at the path, nothing was done
  std::string Path;         // where the file is afterwards: the new name after a rename
  std::string RenameError;  // why the file was not renamed (naming it); it was saved regardless
  std::string WriteError;   // why the rewrite failed (naming the file); empty when it was written
  bool Saved = false;       // the file was rewritten with the new tag
  // What the rewrite dropped of the old file beyond the fields, a line for each (LossDetails).
  std::vector<std::string> Dropped;
};

// The naming fields the pattern of a save reads.
TNamingFields NamingFieldsOf(const TSaveFields& fields);
// The track number a track text saves: its whole-number reading (0 when none) modulo 256.
std::uint8_t SavedTrackNumber(std::string_view trackText);

// Sets the fields of track.V2Tag (trimmed, track as SavedTrackNumber, the marker as comment),
// rewrites the file with them and without its ID3v1 trailer (the old file is never written: a
// new one takes its place whole, or nothing changes), then, when asked, gives it the pattern's
// name, never replacing a file. A failed rewrite leaves the name too. A name that cannot be
// given is reported and the file stays saved under its old name. Never throws.
TSaveResult SaveTrack(const TSaveRequest& request, TMP3File& track);

// The texts the front ends show for a result's failures: a fixed first line, then the error.
std::string RenameErrorMessage(const TSaveResult& result);
std::string SaveErrorMessage(const TSaveResult& result);

}  // namespace sorrelwright
