#include "library/list_order.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "library/list_line.h"

namespace sorrelwright {

namespace {

// The four fields that decide the order, as views into the line, and the line's place in the
// list, which breaks ties so that equal lines keep their order. A track of 1 to 9 compares as
// its two digits, held in the key itself.
struct TSortKey {
  std::string_view Artist;
  std::string_view Album;
  std::string_view Title;
  std::string_view StoredTrack;
  std::array<char, 2> Digits{};
  bool HasDigits = false;
  std::size_t Index = 0;

  std::string_view Track() const {
    return HasDigits ? std::string_view(Digits.data(), Digits.size()) : StoredTrack;
  }
};

TSortKey KeyOf(std::string_view line, std::size_t index) {
  const TListLineFields fields = SplitListLine(line);
  TSortKey key{fields.Artist, fields.Album, fields.Title, fields.Track};
  key.HasDigits = DecodedTrack(fields.Track, key.Digits).data() == key.Digits.data();
  key.Index = index;
  return key;
}

// string_view compares through char_traits<char>, which orders by unsigned byte value.
int CompareKeys(const TSortKey& first, const TSortKey& second) {
  if (int c = first.Artist.compare(second.Artist)) return c;
  if (int c = first.Album.compare(second.Album)) return c;
  if (int c = first.Track().compare(second.Track())) return c;
  return first.Title.compare(second.Title);
}

}  // namespace

int CompareListLines(std::string_view first, std::string_view second) {
  return CompareKeys(KeyOf(first, 0), KeyOf(second, 0));
}

// The keys point into the lines, which stay where they are until the order is known; then the
// lines are moved, not copied, into that order.
void SortListLines(std::vector<std::string>& lines) {
  std::vector<TSortKey> keys;
  keys.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) keys.push_back(KeyOf(lines[i], i));
  std::sort(keys.begin(), keys.end(), [](const TSortKey& a, const TSortKey& b) {
    const int c = CompareKeys(a, b);
    return c != 0 ? c < 0 : a.Index < b.Index;
  });

  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  for (const TSortKey& key : keys) sorted.push_back(std::move(lines[key.Index]));
  lines = std::move(sorted);
}

}  // namespace sorrelwright
