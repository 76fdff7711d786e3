// The save the tests of the journal and of undo make: a fresh tag with the title "New" and the
// artist "Band", recorded in the journal, and the name the pattern "%1 - %0" builds.
#pragma once

#include <string>

#include "library/journal.h"
#include "library/save_track.h"
#include "library/track.h"

namespace sorrelwright::test {

inline TSaveResult SaveRecorded(const std::string& path, const TJournal& journal,
                                bool rename = true) {
  TSaveRequest request;
  request.Path = path;
  request.Rename = rename;
  request.NamingPattern = "%1 - %0";
  request.Journal = &journal;
  request.Fields = {
      .Title = "New", .Artist = "Band", .Album = "", .Year = "", .Genre = "", .Track = ""};
  TMP3File track;
  return SaveTrack(request, track);
}

}  // namespace sorrelwright::test
