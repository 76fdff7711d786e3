// Fixing many files at once: the plan of each file (the best value of every field, what changes
// and the name the file will get), and its save, which is the one SaveTrack does.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "library/best_values.h"
#include "library/journal.h"
#include "library/naming.h"
#include "library/save_track.h"
#include "library/track.h"

namespace sorrelwright {

struct TFixSettings {
  TSourceOrder Order = kDefaultSourceOrder;
  // The fields the fix sets; every other keeps its ID3v2 value.
  std::array<bool, kFixFieldCount> Fields = {true, true, true, true, true, true};
  std::string NamingPattern{kDefaultNamingFormat};
  bool Rename = true;
  bool KeepPictures = false;
  bool KeepFrames = false;
  // The journal group of the fix's saves, so that one undo takes the whole fix back.
  std::string JournalGroup;
};

struct TFixEntry {
  std::string Path;
  TProposals Proposals;
  std::array<std::string, kFixFieldCount> Old;  // the ID3v2 values now, as the panel shows them
  std::array<std::string, kFixFieldCount> New;  // the values the save writes
  // The code page the ID3v1 texts were read in when it is not the one asked for: the guess of
  // the file's own; empty otherwise.
  std::string V1CodePage;
  std::string Target;  // where the file will be: the pattern's name, or its path
  std::string Skip;    // why the file is left alone; empty when it is to be saved
  // The tag is in the form a save writes (ID3v2.3 with the marker, no ID3v1): with no value to
  // change and no new name, the file is fixed already.
  bool SavedForm = false;

  const std::string& OldValue(TFixField field) const {
    return Old[static_cast<std::size_t>(field)];
  }
  const std::string& NewValue(TFixField field) const {
    return New[static_cast<std::size_t>(field)];
  }
  const TProposal& ProposalOf(TFixField field) const {
    return Proposals[static_cast<std::size_t>(field)];
  }
  bool Changes(TFixField field) const { return OldValue(field) != NewValue(field); }
};

// The Skip of a file that is not there.
inline constexpr std::string_view kNoSuchFile = "no such file";

// Names other files of the plan are to take before this one, so that two files that would get
// one name are told apart with " (n)" as the save does it.
using TPlannedName = std::function<bool(const std::string& path)>;

// Plans the fix of the file at `path`, read into `track` (whose code pages are used; the ID3v1
// texts in the code page the trailer's bytes suggest, when they suggest one).
TFixEntry PlanFix(const std::string& path, const TFixSettings& settings, TMP3File& track,
                  const TPlannedName& planned = nullptr);

// Sets the values the save writes, the name the file gets and whether it is skipped, from the
// proposals and old values read by PlanFix: for a preview whose settings (fields, pattern,
// renaming) change after the files were read.
void SettleFix(TFixEntry& entry, const TFixSettings& settings,
               const TPlannedName& planned = nullptr);

// Every regular MP3 file ("*.mp3", any case) below the folder, depth first in the search's order,
// without reading them: links, hidden folders and other file systems are passed over, as the
// search passes them. `visit` returns false to stop.
void ForEachMp3File(const std::string& folder,
                    const std::function<bool(const std::string&)>& visit);

// A field of a save's fields.
std::string& FieldOf(TSaveFields& fields, TFixField field);
const std::string& FieldOf(const TSaveFields& fields, TFixField field);

// The fields a save of the entry writes.
TSaveFields SaveFieldsOf(const TFixEntry& entry);

// Saves the planned file as Save saves one: the marker, the ID3v1 trailer cut, the name given
// from its new values. `journal` records it for undo. Never throws.
TSaveResult ApplyFix(const TFixEntry& entry, const TFixSettings& settings, const TJournal* journal,
                     TMP3File& track);

}  // namespace sorrelwright
