/*
 * Decides whether a filter drops a track: by the marker that starts its ID3v2 comment, or by the
 * lack of an ID3v1 tag.
 */
#include "library/list_filter.h"

#include "tags/id3v2.h"

namespace sorrelwright {

bool IsFixedTrack(const TMP3File& track) {
  return track.V2Tag.HasTag && track.V2Tag.Comment.starts_with(kSavedMarker);
}

bool FilterDrops(TListFilter filter, const TMP3File& track) {
  switch (filter) {
    case TListFilter::RemoveFixed:
      return IsFixedTrack(track);
    case TListFilter::KeepVersion1:
      return !track.V1Tag.HasTag;
  }
  return false;
}

}  // namespace sorrelwright
