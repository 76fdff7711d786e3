/*
 * Checks how a naming pattern and a track's fields become a file name, and how that name gives way
 * to files already on disk. Two tables hold the pure text rules, one for filling patterns and one
 * for cleaning text, and each row runs as its own test. The tests that depend on existing files
 * write them into a temporary folder of their own first, since the result changes with what is
 * there. The rest cover which patterns are refused and the preview made from sample values.
 */
#include "library/naming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;
using test::WriteFileBytes;

TNamingFields Kestrel(std::string track = "7") {
  return {
      .Title = "Low Tide", .Artist = "Kestrel", .Album = "Shoreline", .Track = std::move(track)};
}

struct TFillCase {
  std::string Pattern;
  TNamingFields Fields;
  std::string Expected;  // file name part of the target
};

class TargetNameTable : public testing::TestWithParam<TFillCase> {};

// Nothing is written to the folder, so every name is free and no number is added. A row therefore
// shows only the effect of filling and cleaning.
TEST_P(TargetNameTable, NameInFolderOfCurrentFile) {
  TTempFolder folder;
  const auto& row = GetParam();
  EXPECT_EQ(BuildTargetName(row.Pattern, row.Fields, folder / "track07.mp3"),
            folder / row.Expected);
}

// Changes one field of the sample through a member pointer, so a row names just what differs. The
// field is assigned last, so it would win over `track` if it pointed at the track itself.
TNamingFields With(std::string TNamingFields::*field, std::string value, std::string track = "7") {
  TNamingFields fields = Kestrel(std::move(track));
  fields.*field = std::move(value);
  return fields;
}

// Track text is read as a number and padded to two digits: "7" gives 07, "$A" is hexadecimal and
// gives 10, and unreadable text such as "ab" or "7 " gives 00. A code inside a value is expanded
// too, so the title "100%1" ends as 100Kestrel. Trimming works on the whole name, not on each
// field: " Kestrel " loses its leading space but keeps the one before " - ". A slash becomes a
// space even when it stands in the pattern, so no subfolder arises.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetNameTable,
    testing::Values(TFillCase{"%1 - %3 - %0", Kestrel(), "Kestrel - 07 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel(""), "Kestrel - 00 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("ab"), "Kestrel - 00 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("7 "), "Kestrel - 00 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel(" 7"), "Kestrel - 07 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("12"), "Kestrel - 12 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("123"), "Kestrel - 123 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("-3"), "Kestrel - -3 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", Kestrel("$A"), "Kestrel - 10 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", With(&TNamingFields::Artist, "Fire/Ice"),
                              "Fire Ice - 07 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", With(&TNamingFields::Title, "What?"),
                              "Kestrel - 07 - What.mp3"},
                    TFillCase{"%1 - %3 - %0", With(&TNamingFields::Artist, " Kestrel "),
                              "Kestrel  - 07 - Low Tide.mp3"},
                    TFillCase{"%1 - %3 - %0", With(&TNamingFields::Title, "100%1"),
                              "Kestrel - 07 - 100Kestrel.mp3"},
                    TFillCase{"%3 %0", Kestrel(), "07 Low Tide.mp3"},
                    TFillCase{"%2/%0", Kestrel(), "Shoreline Low Tide.mp3"},
                    TFillCase{"%4 %% %2", Kestrel(), "%4 %% Shoreline.mp3"},
                    TFillCase{"", Kestrel(), ".mp3"},
                    TFillCase{"%1 - %3 - %0", TNamingFields{}, "- 00 -.mp3"}));

TEST(BuildTargetName, NumbersWhileAnotherFileHoldsTheName) {
  TTempFolder folder;
  WriteFileBytes(folder / "Kestrel - 07 - Low Tide.mp3", "x");
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), folder / "track07.mp3"),
            folder / "Kestrel - 07 - Low Tide (1).mp3");
  // With the plain name, (1) and (2) all taken, the count goes on to the first free number, 3.
  WriteFileBytes(folder / "Kestrel - 07 - Low Tide (1).mp3", "x");
  WriteFileBytes(folder / "Kestrel - 07 - Low Tide (2).mp3", "x");
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), folder / "track07.mp3"),
            folder / "Kestrel - 07 - Low Tide (3).mp3");
}

TEST(BuildTargetName, CurrentFileKeepsItsFittingName) {
  TTempFolder folder;
  const std::string current = folder / "Kestrel - 07 - Low Tide.mp3";
  WriteFileBytes(current, "x");
  // The name is taken, but by the very file being named. Without that exception a second save
  // would turn it into "(1)".
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), current), current);
}

TEST(BuildTargetName, LoopStopsAtTheNumberOfTheCurrentFile) {
  TTempFolder folder;
  for (const char* name : {"Kestrel - 07 - Low Tide.mp3", "Kestrel - 07 - Low Tide (1).mp3",
                           "Kestrel - 07 - Low Tide (2).mp3", "Kestrel - 07 - Low Tide (3).mp3"}) {
    WriteFileBytes(folder / name, "x");
  }
  // The plain name and (1) belong to other files, and (2) is the current file, so the search ends
  // there. Looking only for a free name would pass (3) as well and give (4).
  const std::string current = folder / "Kestrel - 07 - Low Tide (2).mp3";
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), current), current);
}

TEST(BuildTargetName, ComparisonIsExactAndExistenceFollowsTheFileSystem) {
  // Linux file systems tell case apart: a current file differing only in case is another
  // name, and the plain target is free.
  TTempFolder folder;
  const std::string lower = folder / "kestrel - 07 - low tide.mp3";
  const std::string upperExtension = folder / "Kestrel - 07 - Low Tide.MP3";
  WriteFileBytes(lower, "x");
  WriteFileBytes(upperExtension, "x");
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), lower),
            folder / "Kestrel - 07 - Low Tide.mp3");
  // The comparison includes the extension, so .MP3 does not count as the fitting name and the
  // target gets .mp3.
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), upperExtension),
            folder / "Kestrel - 07 - Low Tide.mp3");
}

TEST(BuildTargetName, FolderOfTheTargetNameIsNoFile) {
  TTempFolder folder;
  // Asserted because a failed mkdir would leave the name free, and the test would then pass
  // without showing anything.
  ASSERT_EQ(mkdir((folder / "Kestrel - 07 - Low Tide.mp3").c_str(), 0700), 0);
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), folder / "a.mp3"),
            folder / "Kestrel - 07 - Low Tide.mp3");
}

TEST(BuildTargetName, EmptyPatternIsNumberedLikeAnyName) {
  TTempFolder folder;
  WriteFileBytes(folder / ".mp3", "x");
  // The number brings its own leading space, which stays although cleaning trims names: it is
  // added after the cleaning.
  EXPECT_EQ(BuildTargetName("", Kestrel(), folder / "a.mp3"), folder / " (1).mp3");
}

TEST(BuildTargetName, PathWithoutFolderGivesBareName) {
  EXPECT_EQ(BuildTargetName("%0", Kestrel(), "no-such-file-here.mp3"), "Low Tide.mp3");
}

struct TCleanCase {
  std::string Text;
  bool StripTrailingDots;
  std::string Expected;
};

class CleanFileNameTable : public testing::TestWithParam<TCleanCase> {};

TEST_P(CleanFileNameTable, Cleans) {
  const auto& row = GetParam();
  EXPECT_EQ(CleanFileName(row.Text, row.StripTrailingDots), row.Expected) << row.Text;
}

// Slash, backslash, colon and star become spaces, while ? " < > | vanish. Dots are stripped before
// the ends are trimmed: in "Live. " the space shields the dot, which stays. A tab or control
// character goes only at the ends, so the one within "in\tside" survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanFileNameTable,
    testing::Values(TCleanCase{"Greatest Hits...", true, "Greatest Hits"},
                    TCleanCase{"Greatest Hits...", false, "Greatest Hits..."},
                    TCleanCase{"Vol. 1.", true, "Vol. 1"}, TCleanCase{"Live. ", true, "Live."},
                    TCleanCase{"...", true, ""}, TCleanCase{"..", false, ".."},
                    TCleanCase{"a/b\\c:d*e", false, "a b c d e"},
                    TCleanCase{"a?b\"c<d>e|f", false, "abcdef"},
                    TCleanCase{"/Fire/", false, "Fire"}, TCleanCase{"Who?.", true, "Who"},
                    TCleanCase{" \t in\tside \x01", false, "in\tside"},
                    TCleanCase{"Ünïcødé ✓", false, "Ünïcødé ✓"}, TCleanCase{"", true, ""}));

TEST(NamingPatternProblem, RefusesPatternsThatMakeNoName) {
  // Each pattern is paired with a piece of the message it must cause. "?.%1" counts as starting
  // with a dot because the question mark would be dropped from the name.
  const std::pair<const char*, const char*> refused[] = {
      {"", "empty"},      {"   ", "empty"},     {"%1/%2/%0", "\"/\""},
      {" - ", "no name"}, {"()_-.", "no name"}, {"%% ", "no name"},
      {".mp3", "dot"},    {" .%0", "dot"},      {"?.%1", "dot"},
  };
  for (const auto& [pattern, why] : refused) {
    const std::string problem = NamingPatternProblem(pattern);
    EXPECT_FALSE(problem.empty()) << pattern;
    const std::string word = std::string(why) == "no name" ? "makes no name" : why;
    EXPECT_NE(problem.find(word), std::string::npos) << pattern << ": " << problem;
  }
  // One letter, digit or field is enough, and a dot is fine after the start, as in "%3.%0".
  for (const char* pattern : {"%1 - %3 - %0", "%0", "%3.%0", "mix", "Ünï", "7", "a%0?"})
    EXPECT_EQ(NamingPatternProblem(pattern), "") << pattern;
}

TEST(UnnumberedTargetName, IsTheNameBeforeNumbering) {
  TTempFolder folder;
  WriteFileBytes(folder / "Kestrel - 07 - Low Tide.mp3", "x");
  EXPECT_EQ(UnnumberedTargetName("%1 - %3 - %0", Kestrel(), folder / "a.mp3"),
            folder / "Kestrel - 07 - Low Tide.mp3");
  // The same call with numbering, to show that the file on disk does take the name that the
  // unnumbered form ignores.
  EXPECT_EQ(BuildTargetName("%1 - %3 - %0", Kestrel(), folder / "a.mp3"),
            folder / "Kestrel - 07 - Low Tide (1).mp3");
}

TEST(PreviewFileName, SubstitutesSampleValuesOnly) {
  EXPECT_EQ(PreviewFileName("%1 - %3 - %0"), "Artist - 01 - Title.mp3");
  EXPECT_EQ(PreviewFileName("%3. %0"), "01. Title.mp3");
  EXPECT_EQ(PreviewFileName("%0%0"), "TitleTitle.mp3");
  EXPECT_EQ(PreviewFileName("plain"), "plain.mp3");
  EXPECT_EQ(PreviewFileName(""), ".mp3");
  // The preview does not clean its text: the slash and question mark stay, and the unknown code %4
  // is left as typed.
  EXPECT_EQ(PreviewFileName("%2 / %4?"), "Album / %4?.mp3");
}

}  // namespace
}  // namespace sorrelwright
