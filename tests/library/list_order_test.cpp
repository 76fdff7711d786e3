/*
 * Checks how list lines are ordered and which tracks a list filter drops. The comparator is tested
 * first, on a table of line pairs, and then serves as the measure for the sort, which must agree
 * with it and also keep equal lines in their given order. The filters work on a track model
 * instead of a line; they are tested on models filled by hand and on one loaded from a file.
 */
#include "library/list_order.h"

#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "library/list_filter.h"
#include "library/list_line.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;

// A list line with the given fields; the path is made up and takes no part in the order.
std::string Line(std::string_view artist, std::string_view title, std::string_view album,
                 std::string_view track, std::string_view genre = "",
                 std::string_view path = "/m/x.mp3") {
  // Mind the order of the arguments: the track comes before the genre, though in the line the
  // genre comes first. Nothing is checked, so a separator inside an argument would shift the
  // fields.
  std::string line(path);
  line += '\x01';
  line += artist;
  line += '\x02';
  line += title;
  line += '\x03';
  line += album;
  line += '\x04';
  line += genre;
  line += '\x05';
  line += track;
  return line;
}

// Reduces a comparison result to -1, 0 or 1, since the tests rely only on its sign and not its
// size.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

struct TCompareCase {
  const char* Name;
  std::string First;
  std::string Second;
  int Expected;  // sign
};

class CompareListLinesTable : public testing::TestWithParam<TCompareCase> {};

// Comparing with the sides swapped must give the opposite sign, and 0 for equal lines; a sort
// needs this to give a consistent order.
TEST_P(CompareListLinesTable, OrdersBothWays) {
  const TCompareCase& row = GetParam();
  EXPECT_EQ(Sign(CompareListLines(row.First, row.Second)), row.Expected) << row.Name;
  EXPECT_EQ(Sign(CompareListLines(row.Second, row.First)), -row.Expected) << row.Name;
}

// Fields are compared as text after the track is decoded: "9" becomes "09" and so precedes "10",
// but "100" precedes "11" because '0' is less than '1' in the second place. In several rows the
// less important fields point the other way, so that looking at them too early would turn the
// sign. Bytes count as unsigned, which puts 0xC3 after 'Z'. Of two paths alone, the whole line is
// the track, so there the path does decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareListLinesTable,
    testing::Values(
        TCompareCase{"artist decides first", Line("A", "z", "z", "9"), Line("B", "a", "a", "1"),
                     -1},
        TCompareCase{"upper case before lower case", Line("Zed", "", "", ""),
                     Line("abba", "", "", ""), -1},
        TCompareCase{"leading space before letters", Line(" Zed", "", "", ""),
                     Line("A", "", "", ""), -1},
        TCompareCase{"prefix comes first", Line("Kes", "", "", ""), Line("Kestrel", "", "", ""),
                     -1},
        TCompareCase{"album after artist", Line("K", "a", "Alpha", "9"),
                     Line("K", "b", "Beta", "1"), -1},
        TCompareCase{"track after album", Line("K", "z", "S", "2"), Line("K", "a", "S", "10"), -1},
        TCompareCase{"decoded tracks sort in number order", Line("K", "", "S", "9"),
                     Line("K", "", "S", "10"), -1},
        TCompareCase{"track 100 before track 11", Line("K", "", "S", "100"),
                     Line("K", "", "S", "11"), -1},
        TCompareCase{"title last", Line("K", "Alpha", "S", "1"), Line("K", "Beta", "S", "1"), -1},
        TCompareCase{"untrimmed: trailing space counts", Line("K ", "", "", ""),
                     Line("K", "", "", ""), 1},
        TCompareCase{"bytes above 127 after ASCII", Line("\xc3\x89mile", "", "", ""),
                     Line("Zed", "", "", ""), 1},
        TCompareCase{"path and genre take no part", Line("K", "T", "S", "1", "Rock", "/a.mp3"),
                     Line("K", "T", "S", "1", "Pop", "/b.mp3"), 0},
        TCompareCase{"path alone: whole line is the track", "/b.mp3", "/a.mp3", 1}),
    [](const testing::TestParamInfo<TCompareCase>& info) {
      // Test names may hold only letters, digits and underscores, and must differ within the
      // suite, so two row names must not differ in punctuation alone. They have to stay ASCII too,
      // as std::isalnum is not defined for negative char values.
      std::string name;
      for (const char* c = info.param.Name; *c != 0; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

TEST(SortListLines, OrdersByArtistAlbumTrackTitle) {
  std::vector<std::string> lines = {
      Line("beta", "", "", ""),           Line("Alpha", "Two", "Best", "2"),
      Line("Alpha", "One", "Best", "1"),  Line(" lead", "", "", ""),
      Line("Alpha", "Ten", "Best", "10"), Line("Alpha", "Any", "Arc", "5"),
  };
  // The blank sorts before letters and lower case after upper case, which puts " lead" first and
  // "beta" last. Within "Alpha" the album "Arc" wins despite its track 5, then "Best" runs 01, 02,
  // 10 whatever the titles are.
  SortListLines(lines);
  const std::vector<std::string> expected = {
      Line(" lead", "", "", ""),          Line("Alpha", "Any", "Arc", "5"),
      Line("Alpha", "One", "Best", "1"),  Line("Alpha", "Two", "Best", "2"),
      Line("Alpha", "Ten", "Best", "10"), Line("beta", "", "", ""),
  };
  EXPECT_EQ(lines, expected);
}

TEST(SortListLines, EmptyListStaysEmpty) {
  std::vector<std::string> lines;
  SortListLines(lines);
  EXPECT_TRUE(lines.empty());
}

// The sort that decodes once agrees with the comparator on a shuffled list full of near ties.
TEST(SortListLines, AgreesWithCompareListLines) {
  // The loops build 6 * 3 * 8 * 3 = 432 different lines, whose fields differ by no more than case,
  // a blank or a digit in many cases; the path alone added below makes 433.
  std::vector<std::string> lines;
  const char* const artists[] = {"A", "a", " A", "A ", "B", ""};
  const char* const albums[] = {"", "S", "s"};
  const char* const tracks[] = {"", "0", "1", "9", "10", "100", "11", "x"};
  const char* const titles[] = {"", "T", "t"};
  for (const char* artist : artists) {
    for (const char* album : albums) {
      for (const char* track : tracks) {
        for (const char* title : titles) lines.push_back(Line(artist, title, album, track));
      }
    }
  }
  lines.push_back("/no/separators.mp3");
  std::mt19937 random(7);
  std::shuffle(lines.begin(), lines.end(), random);
  // The shuffled list is kept unsorted to compare against afterwards.
  std::vector<std::string> sorted = lines;
  SortListLines(sorted);
  // Has to come before the permutation check, which takes no end for the second range and would
  // read past it if that were shorter.
  ASSERT_EQ(sorted.size(), lines.size());
  EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), lines.begin()));
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_LE(CompareListLines(sorted[i - 1], sorted[i]), 0) << i;
  }
}

TEST(SortListLines, EqualLinesKeepTheirOrder) {
  // The paths stand in falling order, so a sort that fell back on the path for equal lines would
  // swap them.
  std::vector<std::string> lines = {Line("K", "T", "S", "1", "", "/b.mp3"),
                                    Line("K", "T", "S", "1", "", "/a.mp3")};
  const std::vector<std::string> before = lines;
  SortListLines(lines);
  EXPECT_EQ(lines, before);
}

// Enough equal lines among others that the sort cannot keep their order by chance.
TEST(SortListLines, ManyEqualLinesKeepTheirPlaceInTheList) {
  // Lines of two artists alternate, 40 of each. The sort has to gather all "/a" lines before the
  // "/k" lines and keep the numbers counting up within each; ordering by path would show, as
  // "/a10" precedes "/a2" as text.
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    const std::string number = std::to_string(i);
    lines.push_back(Line("K", "T", "S", "1", "", "/k" + number + ".mp3"));
    lines.push_back(Line("A", "T", "S", "1", "", "/a" + number + ".mp3"));
  }
  std::vector<std::string> expected;
  for (const char* prefix : {"/a", "/k"}) {
    for (const std::string& line : lines) {
      if (line.starts_with(prefix)) expected.push_back(line);
    }
  }
  SortListLines(lines);
  EXPECT_EQ(lines, expected);
}

struct TFilterCase {
  const char* Name;
  bool HasV2;
  std::string Comment;
  bool HasV1;
  bool DropsFixed;
  bool DropsWithoutV1;
};

class ListFilterTable : public testing::TestWithParam<TFilterCase> {};

TEST_P(ListFilterTable, TestsTheTrack) {
  const TFilterCase& row = GetParam();
  TMP3File track;
  track.V2Tag.HasTag = row.HasV2;
  track.V2Tag.Comment = row.Comment;
  track.V1Tag.HasTag = row.HasV1;
  // RemoveFixed must give the same answer as IsFixedTrack, so one column serves both; KeepVersion1
  // drops a track exactly when it has no ID3v1 tag.
  EXPECT_EQ(IsFixedTrack(track), row.DropsFixed) << row.Name;
  EXPECT_EQ(FilterDrops(TListFilter::RemoveFixed, track), row.DropsFixed) << row.Name;
  EXPECT_EQ(FilterDrops(TListFilter::KeepVersion1, track), row.DropsWithoutV1) << row.Name;
}

// The marker counts only at the very start of the comment and in the same case, but more text may
// follow it. A comment left in a model whose ID3v2 tag is absent does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFilterTable,
    testing::Values(TFilterCase{"marker", true, "Sorrelwright", true, true, false},
                    TFilterCase{"marker then more", true, "Sorrelwright 2", false, true, true},
                    TFilterCase{"marker later", true, "by Sorrelwright", true, false, false},
                    TFilterCase{"marker in other case", true, "sorrelwright", true, false, false},
                    TFilterCase{"marker without a tag", false, "Sorrelwright", false, false, true},
                    TFilterCase{"no comment", true, "", false, false, true}));

// A file saved with the marker, read back from disk, counts as fixed; a missing file does not,
// and has no ID3v1 tag.
TEST(ListFilter, ReadsTheFileItLoads) {
  TTempFolder folder;
  // The body of a comment frame: a zero byte for the text encoding, the language, an empty
  // description ended by a zero byte, then the text. The zero bytes are built as strings of their
  // own because a literal would end at them.
  const std::string comment = std::string(1, '\0') + "eng" + std::string(1, '\0') + "Sorrelwright";
  test::WriteFileBytes(folder / "fixed.mp3",
                       test::Tag(3, test::Frame23("COMM", comment)) + test::Audio(64));
  TMP3File track;
  track.Load(folder / "fixed.mp3");
  EXPECT_TRUE(FilterDrops(TListFilter::RemoveFixed, track));
  EXPECT_TRUE(FilterDrops(TListFilter::KeepVersion1, track));

  // The same model is loaded again on purpose: the marker from the first file must not survive a
  // load that finds no file.
  track.Load(folder / "missing.mp3");
  EXPECT_FALSE(FilterDrops(TListFilter::RemoveFixed, track));
  EXPECT_TRUE(FilterDrops(TListFilter::KeepVersion1, track));
}

}  // namespace
}  // namespace sorrelwright
