// The best value of each field a user edits, proposed from the three sources a track has (its
// ID3v2 tag, its ID3v1 trailer, its file name), with where it came from and why when the sources
// disagree. The rules of a fix of many files live here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/track.h"

namespace sorrelwright {

// The fields a fix proposes, in the order a preview shows them. The comment is not among them:
// a save writes the marker there.
enum class TFixField { Artist, Title, Album, Track, Year, Genre };
inline constexpr std::size_t kFixFieldCount = 6;
inline constexpr std::array<TFixField, kFixFieldCount> kFixFields = {
    TFixField::Artist, TFixField::Title, TFixField::Album,
    TFixField::Track,  TFixField::Year,  TFixField::Genre};

enum class TValueSource { V2, V1, Name, None };
inline constexpr std::size_t kSourceCount = 3;
// The sources in the order they are tried.
using TSourceOrder = std::vector<TValueSource>;
inline const TSourceOrder kDefaultSourceOrder = {TValueSource::V2, TValueSource::V1,
                                                 TValueSource::Name};

// "artist", "title", …; "v2", "v1", "name" (none: "").
std::string_view FieldWord(TFixField field);
std::string_view SourceWord(TValueSource source);
std::optional<TFixField> FieldOfWord(std::string_view word);
std::optional<TValueSource> SourceOfWord(std::string_view word);

// A field's text in each source, by TValueSource (V2, V1, Name), as the track model holds them.
using TSourceTexts = std::array<std::string, kSourceCount>;

struct TProposal {
  std::string Value;  // trimmed; a track as its number, a year as its four digits
  TValueSource Source = TValueSource::None;
  // Another source holds a different value that is not plainly damaged.
  bool Disagree = false;
  // Why the value won where another source had one, such as "ID3v2 'Ã‰tÃ©' reads as UTF-8
  // mis-decoded; ID3v1 says 'Ete'"; empty when every source that has a value agrees.
  std::string Reason;
};

using TProposals = std::array<TProposal, kFixFieldCount>;

// The best value of one field from its texts, trying the sources in `order`: the first that is
// sound wins. A text is not sound when it is empty, when it is ID3v2 text that the code-page
// guess reads as text decoded in the wrong code page, when it is a bare number where a name
// belongs, or when it is a track or year with no number in it. An ID3v1 text of 30 characters
// loses to a longer sound text that begins with it. When no text is sound, the first damaged
// one is taken (mis-decoded text read again in the guessed code page).
TProposal ProposeValue(TFixField field, const TSourceTexts& texts,
                       const TSourceOrder& order = kDefaultSourceOrder);

// The texts of a field in a loaded track.
TSourceTexts SourceTextsOf(const TMP3File& track, TFixField field);
// The proposals for every field of a loaded track.
TProposals ProposeValues(const TMP3File& track, const TSourceOrder& order = kDefaultSourceOrder);

// A track text as its number ("3/12", "03" → "3"); empty when it holds none.
std::string TrackNumberText(std::string_view text);
// The first run of four digits of a year or date ("2001-05-03" → "2001"); empty when none.
std::string YearDigits(std::string_view text);

}  // namespace sorrelwright
