// The order of the file list and the tests of its two filters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/track.h"

namespace sorrelwright {

// The comment with which a saved file is marked; it counts only at the comment's first byte.
inline constexpr std::string_view kFixedMarker = "Sorrelwright";

// Orders two list lines by artist, album, track and title, each compared byte by byte as it
// stands (untrimmed, case-sensitive, a prefix first). Negative, 0 or positive.
int CompareListLines(std::string_view first, std::string_view second);
// Sorts the lines in the order of CompareListLines, decoding each line only once. Lines that
// compare equal keep their relative order.
void SortListLines(std::vector<std::string>& lines);

// The file was saved by this program: its ID3v2 tag exists and its comment begins with the marker.
bool IsFixedTrack(const TMP3File& track);

enum class TListFilter {
  RemoveFixed,   // drops the files saved by this program
  KeepVersion1,  // drops the files without an ID3v1 tag
};
// Whether the filter drops the entry of a track that has just been loaded.
bool FilterDrops(TListFilter filter, const TMP3File& track);

}  // namespace sorrelwright
