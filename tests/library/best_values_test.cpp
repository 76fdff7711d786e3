/*
 * Checks how one value per field is chosen from the texts of an ID3v2 tag, an ID3v1 trailer and
 * the file name. A table feeds ProposeValue with texts directly; a further test loads a real file
 * holding all three sources and looks at the proposals as a set. The last test goes one step on,
 * to the plan built from such proposals, and requires that settling it again under changed
 * settings equals planning from the file anew.
 */
#include "library/best_values.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "library/fix_plan.h"

namespace sorrelwright {
namespace {

using enum TFixField;
using enum TValueSource;

// One call of ProposeValue and its expected result. Order comes last and has a default, so only
// rows that change the source order name it.
struct TValueCase {
  const char* Label;
  TFixField Field;
  TSourceTexts Texts;  // ID3v2, ID3v1, file name
  std::string Value;
  TValueSource Source;
  bool Disagree;
  std::string ReasonHas;  // a part the reason must hold; empty: the reason is empty
  TSourceOrder Order = kDefaultSourceOrder;
};

// "Кино" in Windows-1251 bytes, read as Windows-1252; "Café" in UTF-8 bytes, read the same way.
const std::string kKinoMisread = "\xC3\x8A\xC3\xA8\xC3\xAD\xC3\xAE";
// Byte 0xCA is К in Windows-1251 but Ê in Windows-1252, so the misread text starts with C3 8A
// where this one starts with D0 9A.
const std::string kKino = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";
// The two UTF-8 bytes of é, C3 and A9, were taken for the characters Ã and ©, which take two bytes
// each when written as UTF-8.
const std::string kCafeMisread = "Caf\xC3\x83\xC2\xA9";
const std::string kCafe = "Caf\xC3\xA9";
// A title cut to fill the ID3v1 field, and the whole of it; one whose cut fell after a space.
const std::string kWhole = "The Long Way Round To The Seaside Town";
// Ends inside a word: "The Long Way Round To The Seas".
const std::string kCut = kWhole.substr(0, 30);
// Its first 30 characters are 29 letters and the space. Trimming leaves 29, yet the text must
// still count as cut.
const std::string kSpaced = std::string(29, 'a') + " Two";

// The sources are asked in order and the first sound text wins. A text that is mis-decoded, cut,
// or a number where a name belongs gives way to a better one, and the reason says so; with nothing
// better it is still used, repaired if it was mis-decoded. Disagree is set when another sound
// source differs from the winner, not for a text that gave way: "01" against "Low Tide" is no
// disagreement, "Low Tide" against "High Tide" is. Differences of letter case, leading zeros or a
// track total do not count.
const TValueCase kValueCases[] = {
    {"v2 when sound", Title, {"Low Tide", "Low Tide", "Low Tide"}, "Low Tide", V2, false, ""},
    {"letter case is no disagreement", Artist, {"ABBA", "Abba", "abba"}, "ABBA", V2, false, ""},
    {"sources that differ",
     Title,
     {"Low Tide", "High Tide", ""},
     "Low Tide",
     V2,
     true,
     "ID3v1 says 'High Tide'"},
    {"v2 empty: v1", Album, {"  ", "Shoreline", ""}, "Shoreline", V1, false, ""},
    {"v2 and v1 empty: the name", Artist, {"", "", "Kestrel"}, "Kestrel", Name, false, ""},
    {"nothing anywhere", Album, {"", "", ""}, "", None, false, ""},
    {"v2 mis-decoded from 1251",
     Artist,
     {kKinoMisread, "Kino", ""},
     "Kino",
     V1,
     false,
     "reads as Windows-1251 text"},
    {"mis-decoded and nothing else: read again",
     Artist,
     {kKinoMisread, "", ""},
     kKino,
     V2,
     false,
     "and nothing better"},
    {"UTF-8 read as 1252", Title, {kCafeMisread, "", ""}, kCafe, V2, false, "reads as UTF-8"},
    {"accented text stays", Title, {kCafe, "Cafe", ""}, kCafe, V2, true, "ID3v1 says 'Cafe'"},
    {"a number where a name belongs",
     Title,
     {"01", "", "Low Tide"},
     "Low Tide",
     Name,
     false,
     "ID3v2 '01' is a number"},
    {"a number and nothing better", Artist, {"311", "", ""}, "311", V2, false, "is a number"},
    {"v1 cut at 30 loses to the name",
     Title,
     {"", kCut, kWhole},
     kWhole,
     Name,
     false,
     "cut at 30 characters"},
    {"v1 cut agrees with a longer v2", Title, {kWhole, kCut, ""}, kWhole, V2, false, ""},
    {"a cut after a space",
     Title,
     {"", kSpaced.substr(0, 30), kSpaced},
     kSpaced,
     Name,
     false,
     "cut at 30 characters"},
    {"v1 of 29 is not cut",
     Title,
     {"", "The Long Way Round To The Se", kWhole},
     "The Long Way Round To The Se",
     V1,
     true,
     "the file name says"},
    {"v1 of 30 that the name does not continue",
     Title,
     {"", kCut, "Other"},
     kCut,
     V1,
     true,
     "the file name says 'Other'"},
    {"track of a set", Track, {"3/12", "", ""}, "3", V2, false, ""},
    {"track with a zero", Track, {"03", "3", "3"}, "3", V2, false, ""},
    {"track none in v2", Track, {"", "7", "7"}, "7", V1, false, ""},
    {"track that is no number", Track, {"A1", "", "4"}, "4", Name, false, "holds no track"},
    {"year of a date", Year, {"2001-05-03", "2001", ""}, "2001", V2, false, ""},
    {"year of two digits", Year, {"01", "2001", ""}, "2001", V1, false, "holds no year"},
    {"year of a day first date", Year, {"03.05.2001", "", ""}, "2001", V2, false, ""},
    {"years that differ", Year, {"1999", "2001", ""}, "1999", V2, true, "ID3v1 says '2001'"},
    {"genre from v1", Genre, {"", "Rock", ""}, "Rock", V1, false, ""},
    {"the name first when asked",
     Artist,
     {"Kestrel", "", "Kestrel Band"},
     "Kestrel Band",
     Name,
     true,
     "ID3v2 says 'Kestrel'",
     TSourceOrder{Name, V2}},
    {"a source left out is not asked",
     Artist,
     {"", "Kestrel", "Other"},
     "Other",
     Name,
     false,
     "",
     TSourceOrder{V2, Name}},
};

TEST(BestValues, TableOfRealWorldCases) {
  for (const TValueCase& row : kValueCases) {
    // Names the row in a failure message; the checks are EXPECTs, so the remaining rows still run.
    SCOPED_TRACE(row.Label);
    const TProposal proposal = ProposeValue(row.Field, row.Texts, row.Order);
    EXPECT_EQ(proposal.Value, row.Value);
    EXPECT_EQ(proposal.Source, row.Source);
    EXPECT_EQ(proposal.Disagree, row.Disagree);
    // Needs its own branch, because a search for an empty string succeeds in any reason and would
    // hide an unwanted one.
    if (row.ReasonHas.empty()) {
      EXPECT_EQ(proposal.Reason, "");
    } else {
      EXPECT_NE(proposal.Reason.find(row.ReasonHas), std::string::npos) << proposal.Reason;
      EXPECT_FALSE(proposal.Reason.ends_with(" ")) << proposal.Reason;
    }
  }
}

TEST(BestValues, NumbersOfTracksAndYears) {
  // The number before the slash counts, without spaces or leading zeros, if it lies within 1 to
  // 255: " 07 " gives "7", while "0", "256" and "/5" give an empty text.
  const std::pair<const char*, const char*> tracks[] = {{"3/12", "3"}, {" 07 ", "7"}, {"0", ""},
                                                        {"256", ""},   {"x", ""},     {"/5", ""}};
  for (const auto& [text, number] : tracks) EXPECT_EQ(TrackNumberText(text), number) << text;
  // A year is a run of exactly four digits anywhere in the text, so "May 1987" gives "1987" but
  // "12345" gives nothing, not its first four digits.
  const std::pair<const char*, const char*> years[] = {
      {"2001-05-03", "2001"}, {"12345", ""}, {"May 1987", "1987"}, {"98", ""}, {"", ""}};
  for (const auto& [text, year] : years) EXPECT_EQ(YearDigits(text), year) << text;
}

TEST(BestValues, WordsOfFieldsAndSources) {
  // The round trip also fails if two fields share a word, since the lookup could return only one
  // of them.
  for (const TFixField field : kFixFields) EXPECT_EQ(FieldOfWord(FieldWord(field)), field);
  EXPECT_EQ(SourceOfWord("name"), Name);
  EXPECT_EQ(SourceOfWord("v3"), std::nullopt);
  EXPECT_EQ(FieldOfWord("comment"), std::nullopt);
}

// The three sources of a real file: an ID3v2 tag without a title, a trailer with one cut at 30
// characters, and a name that holds the whole of it.
TEST(BestValues, ProposalsOfALoadedTrack) {
  test::TTempFolder folder;
  // The name supplies artist, track and title, so it can complete the title that the trailer holds
  // only in part.
  const std::string path = folder / ("Kestrel - 03 - " + kWhole + ".mp3");
  const std::string frames = test::Frame23("TPE1", test::Latin1Text("Kestrel")) +
                             test::Frame23("TRCK", test::Latin1Text("3/12"));
  // The trailer is the last part of the file, where ID3v1 is looked for. Its final two numbers are
  // the track, 3, and the genre, 17, which is Rock in the ID3v1 list.
  test::WriteFileBytes(path, test::Tag(3, frames) + test::Audio(2000) +
                                 test::Trailer({kCut, "Kestrel", "Shoreline", "2001", "", 3, 17}));
  TMP3File track;
  track.Load(path);
  const TProposals proposals = ProposeValues(track);
  // The value of the field's enumerator is its index in the proposals.
  const auto& title = proposals[static_cast<std::size_t>(Title)];
  // The tag has no title and the trailer's fills all 30 characters; the name continues it, so the
  // name wins.
  EXPECT_EQ(title.Value, kWhole);
  EXPECT_EQ(title.Source, Name);
  EXPECT_EQ(proposals[static_cast<std::size_t>(Artist)].Source, V2);
  // Album, year and genre are in the trailer alone; the tag's "3/12" gives track "3".
  EXPECT_EQ(proposals[static_cast<std::size_t>(Album)].Value, "Shoreline");
  EXPECT_EQ(proposals[static_cast<std::size_t>(Track)].Value, "3");
  EXPECT_EQ(proposals[static_cast<std::size_t>(Year)].Value, "2001");
  EXPECT_EQ(proposals[static_cast<std::size_t>(Genre)].Value, "Rock");
}

// A preview changes its settings after reading: the plan settles again without reading, as a fresh
// read with those settings would plan it.
TEST(BestValues, SettledPlanEqualsAFreshOne) {
  test::TTempFolder folder;
  const std::string path = folder / "Kestrel - Low Tide.mp3";
  test::WriteFileBytes(
      path, test::Tag(3, test::Frame23("TPE1", test::Latin1Text("Kestrel"))) + test::Audio(2000));
  TFixSettings all;
  // %0 stands for the title and %1 for the artist, as the target expected below shows.
  all.NamingPattern = "%0 by %1";
  TFixSettings artistOnly = all;
  // One switch per field; only the artist stays on.
  artistOnly.Fields = {true, false, false, false, false, false};
  TFixSettings kept = all;
  kept.Rename = false;
  TMP3File track;
  TFixEntry entry = PlanFix(path, all, track);
  EXPECT_EQ(entry.NewValue(Title), "Low Tide");
  EXPECT_EQ(entry.Target, folder / "Low Tide by Kestrel.mp3");
  // The full settings come last, after narrower ones, so the entry must still hold proposals that
  // an earlier settling did not use.
  for (const TFixSettings* settings : {&artistOnly, &kept, &all}) {
    SettleFix(entry, *settings);
    const TFixEntry fresh = PlanFix(path, *settings, track);
    EXPECT_EQ(entry.New, fresh.New);
    EXPECT_EQ(entry.Target, fresh.Target);
    EXPECT_EQ(entry.Skip, fresh.Skip);
  }
  // The tag holds no title, and with the title switched off the one from the file name is not
  // taken over, so the entry is skipped with a reason.
  SettleFix(entry, artistOnly);
  EXPECT_EQ(entry.Skip, "no title in any source");
  const std::string taken = folder / "Low Tide by Kestrel.mp3";  // by another file of the plan
  // The callback tells whether a name is already spoken for. It refuses just the plain name, so
  // the first numbered one, with " (1)" before the extension, is accepted.
  SettleFix(entry, all, [&](const std::string& name) { return name == taken; });
  EXPECT_EQ(entry.Target, folder / "Low Tide by Kestrel (1).mp3");
}

}  // namespace
}  // namespace sorrelwright
