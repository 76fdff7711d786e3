#include "library/list_order.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "library/list_line.h"

namespace sorrelwright {

namespace {

// The four fields that decide the order, in the order they are compared.
struct TSortKey {
  std::string Artist;
  std::string Album;
  std::string Track;
  std::string Title;
};

TSortKey KeyOf(std::string_view line) {
  TListItem item;
  DecodeListLine(line, item);
  return {std::move(item.Artist), std::move(item.Album), std::move(item.Track),
          std::move(item.Title)};
}

// std::string compares through char_traits<char>, which orders by unsigned byte value.
int CompareKeys(const TSortKey& first, const TSortKey& second) {
  if (int c = first.Artist.compare(second.Artist)) return c;
  if (int c = first.Album.compare(second.Album)) return c;
  if (int c = first.Track.compare(second.Track)) return c;
  return first.Title.compare(second.Title);
}

}  // namespace

int CompareListLines(std::string_view first, std::string_view second) {
  return CompareKeys(KeyOf(first), KeyOf(second));
}

void SortListLines(std::vector<std::string>& lines) {
  std::vector<TSortKey> keys;
  keys.reserve(lines.size());
  for (const std::string& line : lines) keys.push_back(KeyOf(line));

  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    return CompareKeys(keys[a], keys[b]) < 0;
  });

  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  for (std::size_t index : order) sorted.push_back(std::move(lines[index]));
  lines = std::move(sorted);
}

bool IsFixedTrack(const TMP3File& track) {
  return track.V2Tag.HasTag && track.V2Tag.Comment.starts_with(kFixedMarker);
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
