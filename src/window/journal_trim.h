// The undo journal taken back to its limit off the path of a save: the trim of a full journal
// reads all of it, and no save, move or undo waits for that.
#pragma once

#include "library/journal.h"

namespace sorrelwright {

// Trims the journal on a thread of its own. A request while a trim runs is kept for when it
// ends; the program waits for the last trim when it exits.
void TrimJournalInBackground(const TJournal& journal);

}  // namespace sorrelwright
