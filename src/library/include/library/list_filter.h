// The tests of the file list's two filters, on a track that has just been loaded.
#pragma once

#include "library/track.h"

namespace sorrelwright {

// The file was saved by this program: its ID3v2 tag exists and its comment begins with the
// marker (kSavedMarker), compared at the comment's first byte.
bool IsFixedTrack(const TMP3File& track);

enum class TListFilter {
  RemoveFixed,   // drops the files saved by this program
  KeepVersion1,  // drops the files without an ID3v1 tag
};
// Whether the filter drops the entry of a track that has just been loaded.
bool FilterDrops(TListFilter filter, const TMP3File& track);

}  // namespace sorrelwright
