// Seeded list lines for the benchmarks: paths of a Genre/Artist/Album tree and tag values drawn
// from small word lists, about as long as those of a real collection. The same seed gives the
// same lines.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "library/list_line.h"
#include "library/track.h"

namespace sorrelwright::bench {

inline const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "Low",    "Tide",   "Shore",  "Line",   "Kestrel", "Night",   "Glass",   "River",
      "Stone",  "Amber",  "Echo",   "North",  "Silver",  "Harbour", "Lantern", "Paper",
      "Winter", "Signal", "Hollow", "Cedar",  "Fable",   "Motion",  "Violet",  "Drift",
      "Ember",  "Quiet",  "Orbit",  "Meadow", "Café",    "Señor",   "Mörk",    "Żar"};
  return words;
}

inline const std::vector<std::string>& Genres() {
  static const std::vector<std::string> genres = {
      "Rock", "Pop", "Jazz", "Blues", "Folk", "Electronic", "Classical", "Metal", "Reggae", "Soul"};
  return genres;
}

class TLineMaker {
 public:
  explicit TLineMaker(unsigned seed) : FRandom(seed) {}

  std::string Phrase(int least, int most) {
    const int count = Pick(least, most);
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += Words()[static_cast<std::size_t>(Pick(0, static_cast<int>(Words().size()) - 1))];
    }
    return text;
  }

  int Pick(int least, int most) { return std::uniform_int_distribution<int>(least, most)(FRandom); }

  // A track model as a search leaves it after loading a file with an ID3v2 tag.
  TMP3File Track(int artistCount) {
    TMP3File track;
    TID3v2& tag = track.V2Tag;
    tag.HasTag = true;
    const int artist = Pick(0, artistCount - 1);
    tag.Artist = ArtistName(artist);
    tag.Album = Phrase(1, 3);
    tag.Title = Phrase(1, 4);
    tag.Genre = Genres()[static_cast<std::size_t>(artist) % Genres().size()];
    tag.Track = static_cast<std::uint8_t>(Pick(1, 20));
    return track;
  }

  std::string PathOf(const TMP3File& track) {
    const TID3v2& tag = track.V2Tag;
    return "/home/user/Music/" + tag.Genre + "/" + tag.Artist + "/" + tag.Album + "/" +
           std::to_string(tag.Track) + " - " + tag.Title + ".mp3";
  }

  std::vector<std::string> Lines(std::size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    const int artists = static_cast<int>(count / 100 + 1);
    for (std::size_t i = 0; i < count; ++i) {
      const TMP3File track = Track(artists);
      lines.push_back(EncodeListLine(PathOf(track), track));
    }
    return lines;
  }

 private:
  // Artist names come from their own generator, so that the same index always gives the same
  // name whatever else was drawn.
  const std::string& ArtistName(int index) {
    while (static_cast<int>(FArtists.size()) <= index) {
      std::string name;
      const int words = std::uniform_int_distribution<int>(1, 2)(FArtistRandom);
      for (int i = 0; i < words; ++i) {
        if (i > 0) name += ' ';
        name += Words()[std::uniform_int_distribution<std::size_t>(
            0, Words().size() - 1)(FArtistRandom)];
      }
      FArtists.push_back(name + " " + std::to_string(FArtists.size()));
    }
    return FArtists[static_cast<std::size_t>(index)];
  }

  std::mt19937 FArtistRandom{17};
  std::vector<std::string> FArtists;
  std::mt19937 FRandom;
};

inline std::size_t TotalBytes(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  return total;
}

}  // namespace sorrelwright::bench
