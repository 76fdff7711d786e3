/*
 * Checks how a list of songs becomes a plan of moves and how that plan is run. Tables cover the
 * text helpers: grouping by artist, the genre of a group, folder names and free file names. The
 * rest works on real temporary folders: File writes a source file, PlanMoves turns the list into
 * actions, and Perform runs them while its callbacks record errors, targets, progress and artists.
 * Tests then compare those records and the folders on disk. Where a fault is injected or a folder
 * swapped, that happens after planning, so that it strikes the run and not the plan.
 */
#include "library/mover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

// Builds a list entry in memory and touches no disk, so the grouping tests can give the same
// "f.mp3" to all their entries.
TListItem Item(std::string fileName, std::string artist, std::string album = "",
               std::string genre = "") {
  TListItem item;
  item.FileName = std::move(fileName);
  item.Artist = std::move(artist);
  item.Album = std::move(album);
  item.Genre = std::move(genre);
  return item;
}

// ---- grouping

struct TGroupCase {
  // Becomes the end of the test's name through the lambda of the instantiation, so it has to be
  // unique in the table and made of letters and digits.
  std::string Name;
  // One entry per list line; the position here is the line number that Groups refers to.
  std::vector<std::string> Artists;
  // A vector of pairs and not a map, because the order counts too: groups stand in the order of
  // their first lines.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> Groups;  // artist text, lines
};

class GroupTable : public testing::TestWithParam<TGroupCase> {};

TEST_P(GroupTable, OneGroupPerArtistWhereverItStands) {
  std::vector<TListItem> items;
  for (const auto& artist : GetParam().Artists) items.push_back(Item("f.mp3", artist));
  std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
  // Groups are rebuilt as plain pairs, so that one comparison at the end covers their names, their
  // order and their lines.
  for (const auto& group : GroupByArtist(items)) {
    // Has to be an ASSERT: the loop below indexes Items by positions in Lines, and would read past
    // the end if the two differed in length.
    ASSERT_EQ(group.Items.size(), group.Lines.size());
    // Items and Lines run in parallel: the k-th item must be the list entry at the k-th line, with
    // its own spelling kept even where the group goes by another.
    for (std::size_t k = 0; k < group.Lines.size(); ++k)
      EXPECT_EQ(group.Items[k].Artist, items[group.Lines[k]].Artist);
    groups.emplace_back(group.Artist, group.Lines);
  }
  EXPECT_EQ(groups, GetParam().Groups);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupTable,
    testing::Values(
        TGroupCase{"Empty", {}, {}},
        TGroupCase{
            "CaseAndSpaces", {"Kestrel", "kestrel ", " KESTREL\t"}, {{"Kestrel", {0, 1, 2}}}},
        TGroupCase{"FirstSpellingNamesTheGroup", {" kestrel", "Kestrel"}, {{" kestrel", {0, 1}}}},
        // A case-sensitive sort puts "B" between "A" and "a": they still share one group.
        TGroupCase{"PartedSpellingsJoin", {"A", "B", "a"}, {{"A", {0, 2}}, {"B", {1}}}},
        TGroupCase{"PartedByManyLines",
                   {"ZED", "Abba", "abba", "Moss", "zed", "Zed"},
                   {{"ZED", {0, 4, 5}}, {"Abba", {1, 2}}, {"Moss", {3}}}},
        TGroupCase{"NoArtist", {"", " ", "\t", "X"}, {{"Unknown (Other)", {0, 1, 2}}, {"X", {3}}}},
        TGroupCase{"NoArtistAfterAnArtist",
                   {"X", "", "Y", " "},
                   {{"X", {0}}, {"Unknown (Other)", {1, 3}}, {"Y", {2}}}},
        TGroupCase{"UnknownSpelledOut", {"unknown (other)", ""}, {{"unknown (other)", {0, 1}}}},
        TGroupCase{"NoArtistJoinsTheUnknownGroup",
                   {"", "Unknown (Other)", " "},
                   {{"Unknown (Other)", {0, 1, 2}}}}),
    [](const auto& info) { return info.param.Name; });

// Genres are counted trimmed and in lower case, and that form is the result. Blank genres have no
// vote: in {"", " ", "Jazz"} jazz wins with one against two blanks. "other" comes out only when
// nothing but blanks, or nothing at all, is left to count.
TEST(GroupGenre, MostFrequentThenAlphabetical) {
  // In the fourth case soul and jazz both count two and ambient one; the tie goes to jazz,
  // although ambient comes first in the alphabet and soul first in the list.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"Rock", "rock ", "Pop"}, "rock"},
      {{"Pop", "Rock", "rock"}, "rock"},  // the commonest, not the least common
      {{"Rock", "Pop"}, "pop"},           // a tie: the first alphabetically
      {{"Soul", "jazz", "soul", "Jazz", "Ambient"}, "jazz"},
      {{"", " ", "Jazz"}, "jazz"},
      {{"", "  "}, "other"},
      {{}, "other"},
  };
  for (const auto& [genres, expected] : cases) {
    TMoveGroup group;
    for (const auto& genre : genres) group.Items.push_back(Item("f.mp3", "A", "", genre));
    EXPECT_EQ(GroupGenre(group), expected) << testing::PrintToString(genres);
  }
  // Counts past nine compare as numbers.
  TMoveGroup many;
  // Ten against two: compared as text, "10" would sort before "2" and blues would win. Blues also
  // comes first alphabetically, so a tie rule applied by mistake would show as well.
  many.Items.assign(10, Item("f.mp3", "A", "", "zydeco"));
  many.Items.insert(many.Items.end(), 2, Item("f.mp3", "A", "", "blues"));
  EXPECT_EQ(GroupGenre(many), "zydeco");
}

struct TFolderNameCase {
  std::string Text;
  std::string Expected;
};

class FolderNameTable : public testing::TestWithParam<TFolderNameCase> {};

TEST_P(FolderNameTable, CleansAndRefusesDotNames) {
  EXPECT_EQ(FolderName(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

// A slash turns into a space, and blanks and dots at the end come off. So "../.." becomes ".. .."
// and then nothing, while "../x" becomes ".. x", which keeps its leading dots because it no longer
// names a parent folder. An empty result means that the text gives no usable folder name.
INSTANTIATE_TEST_SUITE_P(Cases, FolderNameTable,
                         testing::Values(TFolderNameCase{"Greatest Hits...", "Greatest Hits"},
                                         TFolderNameCase{"...", ""}, TFolderNameCase{".. ", ""},
                                         TFolderNameCase{" . ", ""}, TFolderNameCase{"../..", ""},
                                         TFolderNameCase{"../x", ".. x"},
                                         TFolderNameCase{"AC/DC", "AC DC"},
                                         TFolderNameCase{"Vol. 1.", "Vol. 1"},
                                         TFolderNameCase{"..a", "..a"},
                                         TFolderNameCase{"   ", ""}));

TEST(UniqueFileName, NumbersBeforeTheExtension) {
  // Stands in for the disk, so the numbering can be tested without files. The set tells upper from
  // lower case.
  std::set<std::string> taken = {"/r/song.mp3", "/r/song (1).mp3", "/r/a.mp3.mp3", "/r/x.y/song",
                                 "/r/Song.MP3"};
  const auto isTaken = [&](const std::string& path) { return taken.contains(path); };
  EXPECT_EQ(UniqueFileName("/r/free.mp3", isTaken), "/r/free.mp3");
  // The plain name and number 1 are both taken, so the search goes on to 2.
  EXPECT_EQ(UniqueFileName("/r/song.mp3", isTaken), "/r/song (2).mp3");
  // A doubled extension is taken off whole and put back once: the number follows "a", not "a.mp3".
  EXPECT_EQ(UniqueFileName("/r/a.mp3.mp3", isTaken), "/r/a (1).mp3");
  // The dot belongs to the folder "x.y". The file has no extension, so the number goes at the very
  // end.
  EXPECT_EQ(UniqueFileName("/r/x.y/song", isTaken), "/r/x.y/song (1)");
  // The extension keeps its case, and "/r/song (1).mp3" does not block this name, since it differs
  // in case.
  EXPECT_EQ(UniqueFileName("/r/Song.MP3", isTaken), "/r/Song (1).MP3");
}

// Without a predicate, the files on disk decide which names are taken.
TEST(UniqueFileName, AgainstTheFilesOnDisk) {
  TTempFolder folder;
  WriteFileBytes(folder / "song.mp3", "x");
  EXPECT_EQ(UniqueFileName(folder / "song.mp3"), folder / "song (1).mp3");
  EXPECT_EQ(UniqueFileName(folder / "other.mp3"), folder / "other.mp3");
}

// ---- planning and moving

class Mover : public testing::Test {
 protected:
  // A file in the source folder, listed with the given tag values.
  TListItem File(const std::string& name, std::string artist, std::string album = "",
                 std::string genre = "") {
    const std::string path = FSource / name;
    // The name may hold a folder, as in "one/song.mp3", which has to exist before the file can be
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The bytes carry the source name, so a test can tell which file landed under a target that
    // was renumbered.
    WriteFileBytes(path, "audio of " + name);
    return Item(path, std::move(artist), std::move(album), std::move(genre));
  }
  // A folder inside the temporary one, not yet made. Tests can thus see whether a run creates it,
  // and whether anything lands beside it.
  std::string Root() const { return FRoot.Path() + "lib"; }
  TMoveSettings Settings(int minimum = 3, TMoveLayout layout = TMoveLayout::ArtistAlbum) const {
    // Designated initializers must follow the order in which TMoveSettings declares its fields;
    // the fields not named keep their defaults.
    return {.Root = Root(), .Layout = layout, .MinFilesInFolder = minimum};
  }
  // Where each moved source went, relative to the root folder as it is given.
  std::map<std::string, std::string> Targets(const TMovePlan& plan) const {
    // Keyed by the bare file name, so two sources of the same name in different folders would
    // overwrite one another here. A test with such sources has to walk the actions itself.
    std::map<std::string, std::string> targets;
    for (const auto& action : plan.Actions) {
      if (action.Kind != TMoveActionKind::MoveFile) continue;
      targets[std::filesystem::path(action.Source).filename().string()] =
          action.Target.substr(Root().size());
    }
    return targets;
  }
  // Runs the plan without a journal and records what the callbacks report. The records are members
  // and are not cleared here, so a second call in one test would add to those of the first.
  TMoveSummary Perform(const TMovePlan& plan) {
    TMoveCallbacks callbacks;
    callbacks.Failed = [this](const TMoveError& error) {
      // Keeps the finished message and not the error itself, so that tests can check the wording a
      // user reads.
      FErrors.push_back(MoveErrorMessage(error));
    };
    callbacks.Moved = [this](const TMoveAction& action) { FMoved.push_back(action.Target); };
    callbacks.Progress = [this](std::size_t done) { FProgress.push_back(done); };
    // The callback gets only a view; the vector stores a string of its own, which stays valid
    // after the call.
    callbacks.ArtistChanged = [this](std::string_view artist) { FArtists.emplace_back(artist); };
    return PerformMoves(plan, callbacks);
  }

  TTempFolder FSource;
  TTempFolder FRoot;
  std::vector<std::string> FErrors;
  std::vector<std::string> FMoved;
  // Counts of list lines dealt with, not of files moved: lines that fail or need no move count
  // too.
  std::vector<std::size_t> FProgress;
  std::vector<std::string> FArtists;
  // Declared last, so it is destroyed first, before the temporary folders above are.
  test::TFaultScope FFaults;
};

TEST_F(Mover, MinimumThreeSendsSmallGroupsToOther) {
  const std::vector<TListItem> items = {File("a1.mp3", "Ash"), File("a2.mp3", "Ash"),
                                        File("b1.mp3", "Birch", "Bark"), File("b2.mp3", "birch"),
                                        File("b3.mp3", "BIRCH ", "Bark")};
  // The minimum counts the whole group. Ash has two songs and goes to Other; Birch reaches three
  // over its spellings and albums and gets a folder in its first spelling. b2 has no album and
  // lies directly in it.
  const std::map<std::string, std::string> expected = {{"a1.mp3", "/Other/a1.mp3"},
                                                       {"a2.mp3", "/Other/a2.mp3"},
                                                       {"b1.mp3", "/Birch/Bark/b1.mp3"},
                                                       {"b2.mp3", "/Birch/b2.mp3"},
                                                       {"b3.mp3", "/Birch/Bark/b3.mp3"}};
  EXPECT_EQ(Targets(PlanMoves(items, Settings(3))), expected);
}

TEST_F(Mover, SpellingsPartedByTheSortShareTheFirstOnesFolder) {
  // A case-sensitive sort parts "ASH" and "Ash" and "ash"; together they make the minimum.
  const std::vector<TListItem> items = {
      File("a1.mp3", "ASH", "", "Folk"), File("b1.mp3", "Birch", "", "Rock"),
      File("a2.mp3", "Ash", "Cinders", "Rock"), File("a3.mp3", "ash", "", "rock")};
  // The genre is that of the group, not of the song: rock leads folk by two to one, so a1 goes
  // under rock although its own tag says Folk. Birch, with one song, falls below the minimum and
  // gets the Other folder inside its genre.
  const std::map<std::string, std::string> expected = {{"a1.mp3", "/rock/ASH/a1.mp3"},
                                                       {"a2.mp3", "/rock/ASH/Cinders/a2.mp3"},
                                                       {"a3.mp3", "/rock/ASH/a3.mp3"},
                                                       {"b1.mp3", "/rock/Other/b1.mp3"}};
  const TMovePlan plan = PlanMoves(items, Settings(3, TMoveLayout::GenreArtistAlbum));
  EXPECT_EQ(Targets(plan), expected);
  // Progress climbs to the whole list, whatever the order the groups take the items in.
  std::size_t done = 0;
  for (const auto& action : plan.Actions) {
    EXPECT_GE(action.LinesDone, done);
    done = action.LinesDone;
  }
  EXPECT_EQ(done, items.size());
}

TEST_F(Mover, MinimumOneOrLessGivesEveryArtistAFolder) {
  const std::vector<TListItem> items = {File("a1.mp3", "Ash"), File("b1.mp3", "Birch")};
  // The same files serve all three rounds, because planning moves nothing.
  for (int minimum : {1, 0, -4}) {
    const std::map<std::string, std::string> expected = {{"a1.mp3", "/Ash/a1.mp3"},
                                                         {"b1.mp3", "/Birch/b1.mp3"}};
    EXPECT_EQ(Targets(PlanMoves(items, Settings(minimum))), expected) << minimum;
  }
}

TEST_F(Mover, EntriesWithoutArtistCountOnlyThemselves) {
  // No entry stands in for the end of the list: two such entries are fewer than three.
  std::vector<TListItem> items = {File("u1.mp3", ""), File("u2.mp3", " ")};
  // Two blank artists form a group of two, below the minimum of three, so they go to Other.
  EXPECT_EQ(Targets(PlanMoves(items, Settings(3))),
            (std::map<std::string, std::string>{{"u1.mp3", "/Other/u1.mp3"},
                                                {"u2.mp3", "/Other/u2.mp3"}}));
  items.push_back(File("u3.mp3", "\t"));
  // The third blank entry fills the group, which now gets a folder of its own name. Should the
  // file be absent from the plan, operator[] yields an empty string and the comparison fails.
  EXPECT_EQ(Targets(PlanMoves(items, Settings(3)))["u3.mp3"], "/Unknown (Other)/u3.mp3");
}

TEST_F(Mover, GenreLayoutPutsTheGroupUnderItsCommonestGenre) {
  const std::vector<TListItem> items = {
      File("a1.mp3", "Ash", "", "Rock"), File("a2.mp3", "Ash", "Cinders", "rock"),
      File("a3.mp3", "Ash", "", "Pop"), File("b1.mp3", "Birch", "", ""),
      File("c1.mp3", "Cedar", "", ".. ")};
  // Ash goes under rock by two votes to one. Birch has a blank genre and falls to "other", but the
  // ".. " of Cedar is not blank: it wins the vote and is then cleaned to nothing, which leaves the
  // doubled slash and no step upwards.
  const std::map<std::string, std::string> expected = {{"a1.mp3", "/rock/Ash/a1.mp3"},
                                                       {"a2.mp3", "/rock/Ash/Cinders/a2.mp3"},
                                                       {"a3.mp3", "/rock/Ash/a3.mp3"},
                                                       {"b1.mp3", "/other/Other/b1.mp3"},
                                                       {"c1.mp3", "//Other/c1.mp3"}};
  EXPECT_EQ(Targets(PlanMoves(items, Settings(3, TMoveLayout::GenreArtistAlbum))), expected);
}

TEST_F(Mover, AlbumsOfSpacesOrDotsAddNoFolder) {
  const std::vector<TListItem> items = {File("s.mp3", "Ash", "   "), File("d.mp3", "Ash", "..."),
                                        File("t.mp3", "Ash", "Tide.")};
  const auto plan = PlanMoves(items, Settings(1));
  // An album of spaces counts as no album, while one of dots is cleaned to an empty name and
  // leaves a doubled slash. On disk both mean the Ash folder, as the checks after the run show.
  EXPECT_EQ(Targets(plan),
            (std::map<std::string, std::string>{
                {"s.mp3", "/Ash/s.mp3"}, {"d.mp3", "/Ash//d.mp3"}, {"t.mp3", "/Ash/Tide/t.mp3"}}));
  EXPECT_EQ(Perform(plan).Moved, 3u);
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/s.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/d.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/Tide/t.mp3"));
}

TEST_F(Mover, DotDotNamesNeverClimbOutOfTheRoot) {
  const std::vector<TListItem> items = {File("x.mp3", ".. ", ".. "), File("y.mp3", " .", "../x"),
                                        File("z.mp3", "Ash", "../..")};
  const auto plan = PlanMoves(items, Settings(1));
  EXPECT_EQ(Perform(plan).Moved, 3u);
  // Artist and album both clean to nothing, so the file lands in the root itself. For y.mp3 only
  // the artist vanishes and the album becomes ".. x"; for z.mp3 only the album does.
  EXPECT_TRUE(platform::FileExists(Root() + "/x.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/.. x/y.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/z.mp3"));
  // Walks the folder that holds the root, so that a file which climbed one level would be met
  // here.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FRoot.Path())) {
    // rfind with position 0 can only match at the start, which makes this a test that the path
    // begins with the root.
    EXPECT_EQ(entry.path().string().rfind(Root(), 0), 0u) << entry.path();
  }
}

TEST_F(Mover, TakenNamesGetTheFirstFreeNumber) {
  std::filesystem::create_directories(Root() + "/Ash");
  WriteFileBytes(Root() + "/Ash/song.mp3", "already there");
  const std::vector<TListItem> items = {File("one/song.mp3", "Ash"), File("two/song.mp3", "Ash")};
  const auto plan = PlanMoves(items, Settings(1));
  std::vector<std::string> targets;
  for (const auto& action : plan.Actions) targets.push_back(action.Target.substr(Root().size()));
  // song.mp3 is taken on disk, and number 1 is promised to the first song but not there yet. The
  // plan has to remember the names it gave out, or both songs would get number 1. The Ash folder
  // exists already, so these two moves are the whole plan.
  EXPECT_EQ(targets, (std::vector<std::string>{"/Ash/song (1).mp3", "/Ash/song (2).mp3"}));
  EXPECT_EQ(Perform(plan).Moved, 2u);
  EXPECT_EQ(ReadFileBytes(Root() + "/Ash/song.mp3"), "already there");
  EXPECT_EQ(ReadFileBytes(Root() + "/Ash/song (1).mp3"), "audio of one/song.mp3");
  EXPECT_EQ(ReadFileBytes(Root() + "/Ash/song (2).mp3"), "audio of two/song.mp3");
}

TEST_F(Mover, PlanCreatesFoldersOnlyForFilesThatMove) {
  std::filesystem::create_directories(Root() + "/Ash/Cinders");
  const std::string placed = Root() + "/Ash/Cinders/here.mp3";
  WriteFileBytes(placed, "in place");
  // Four lines, one move: the first file is already where it belongs, the second does not exist,
  // and the third is listed twice. The missing file is passed over without an error.
  std::vector<TListItem> items = {Item(placed, "Ash", "Cinders"),
                                  Item(FSource / "gone.mp3", "Ash", "Lost"),
                                  File("new.mp3", "Ash", "Embers")};
  items.push_back(items.back());  // listed twice
  const auto plan = PlanMoves(items, Settings(1));
  ASSERT_EQ(plan.Actions.size(), 2u);
  EXPECT_EQ(plan.Actions[0].Kind, TMoveActionKind::CreateFolder);
  EXPECT_EQ(plan.Actions[0].Target, Root() + "/Ash/Embers/");
  EXPECT_EQ(plan.Actions[1].Kind, TMoveActionKind::MoveFile);
  EXPECT_EQ(plan.Actions[1].Target, Root() + "/Ash/Embers/new.mp3");
  // Lines without an action still count, so that progress can reach the end of the list.
  EXPECT_EQ(plan.LineCount, 4u);

  EXPECT_EQ(Perform(plan).Moved, 1u);
  EXPECT_EQ(ReadFileBytes(placed), "in place");
  // A file already in its place must not be seen as a clash with itself and given a number.
  EXPECT_FALSE(platform::FileExists(Root() + "/Ash/Cinders/here (1).mp3"));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/Ash/Lost"));
  EXPECT_EQ(FProgress.back(), 4u);
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(Mover, FailingMoveIsReportedAndTheRunGoesOn) {
  const std::vector<TListItem> items = {File("a.mp3", "Ash"), File("b.mp3", "Birch"),
                                        File("c.mp3", "Cedar")};
  const auto plan = PlanMoves(items, Settings(1));
  // The files are renamed one by one in list order, so the second call is the one for b.mp3.
  // EACCES is a plain refusal, unlike EXDEV, which makes the run copy instead.
  FFaults.FailNthCall(platform::TOperation::Rename, 2, EACCES);
  const auto summary = Perform(plan);
  FFaults.Clear();
  EXPECT_EQ(summary.Moved, 2u);
  EXPECT_EQ(summary.Failed, 1u);
  ASSERT_EQ(FErrors.size(), 1u);
  EXPECT_EQ(FErrors[0],
            "Could not move file \r\n" + (FSource / "b.mp3") + "\r\n to \r\n" + Root() +
                "/Birch/b.mp3\r\n\r\nThe file might be read-only or currently being used");
  EXPECT_TRUE(platform::FileExists(FSource / "b.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/a.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Cedar/c.mp3"));
  EXPECT_EQ(FMoved, (std::vector<std::string>{Root() + "/Ash/a.mp3", Root() + "/Cedar/c.mp3"}));
  // Birch is announced although its song fails to move, and an empty name marks the end of the
  // run.
  EXPECT_EQ(FArtists, (std::vector<std::string>{"Ash", "Birch", "Cedar", ""}));
  EXPECT_TRUE(std::is_sorted(FProgress.begin(), FProgress.end()));
  // The failed line counts as done, so progress still ends at the full three.
  EXPECT_EQ(FProgress.back(), 3u);
}

TEST_F(Mover, FolderThatCannotBeMadeIsReportedForEachFile) {
  const std::vector<TListItem> items = {File("a.mp3", "Ash"), File("b.mp3", "Ash"),
                                        File("c.mp3", "Birch")};
  const auto plan = PlanMoves(items, Settings(1));
  // A single failure costs both Ash songs, since they share the folder that could not be made.
  // Birch needs another one and goes on.
  FFaults.FailNthCall(platform::TOperation::MakeFolder, 1, ENOSPC);
  const auto summary = Perform(plan);
  EXPECT_EQ(summary.Failed, 2u);
  EXPECT_EQ(summary.Moved, 1u);
  ASSERT_EQ(FErrors.size(), 2u);
  // The message names the folder, with its slash at the end, and not the file that was to go into
  // it.
  EXPECT_NE(FErrors[0].find(" to \r\n" + Root() + "/Ash/\r\n"), std::string::npos) << FErrors[0];
  EXPECT_TRUE(platform::FileExists(FSource / "a.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Birch/c.mp3"));
}

TEST_F(Mover, FileStandingWhereAFolderGoesIsReportedInThePlan) {
  std::filesystem::create_directories(Root());
  WriteFileBytes(Root() + "/Ash", "a file, not a folder");
  const std::vector<TListItem> items = {File("a.mp3", "Ash", "Cinders"), File("b.mp3", "Birch")};
  const auto plan = PlanMoves(items, Settings(1));
  // Must stop the test on an empty plan, because the next lines read the first action.
  ASSERT_FALSE(plan.Actions.empty());
  EXPECT_EQ(plan.Actions[0].Kind, TMoveActionKind::ReportError);
  EXPECT_EQ(plan.Actions[0].Target, Root() + "/Ash/Cinders/");
  const auto summary = Perform(plan);
  // An error found while planning is held in the plan as an action and is counted as a failure
  // when the plan is run.
  EXPECT_EQ(summary.Failed, 1u);
  EXPECT_EQ(summary.Moved, 1u);
  EXPECT_TRUE(platform::FileExists(FSource / "a.mp3"));
}

TEST_F(Mover, MovesAcrossFileSystems) {
  const std::vector<TListItem> items = {File("a.mp3", "Ash")};
  const auto plan = PlanMoves(items, Settings(1));
  // EXDEV says that source and target lie on different file systems. The run then copies the file
  // and removes the source, so the song still counts as moved.
  FFaults.FailNthCall(platform::TOperation::Rename, 1, EXDEV);
  EXPECT_EQ(Perform(plan).Moved, 1u);
  FFaults.Clear();
  EXPECT_FALSE(platform::FileExists(FSource / "a.mp3"));
  EXPECT_EQ(ReadFileBytes(Root() + "/Ash/a.mp3"), "audio of a.mp3");
}

// Once a rename out of a file system has failed, the files from it are copied without another
// try; each lands whole and its source goes.
TEST_F(Mover, FilesOfAFileSystemARenameCannotLeaveAreCopiedAtOnce) {
  const std::vector<TListItem> items = {File("a.mp3", "Ash"), File("b.mp3", "Ash"),
                                        File("c.mp3", "Ash")};
  const auto plan = PlanMoves(items, Settings(1));
  FFaults.FailCallsOnPaths(platform::TOperation::Rename, FSource.Path(), EXDEV);
  EXPECT_EQ(Perform(plan).Moved, 3u);
  // One try for three files: after the first EXDEV the others from that file system go straight to
  // copying.
  EXPECT_EQ(platform::CallCount(platform::TOperation::Rename), 1);
  FFaults.Clear();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
    EXPECT_FALSE(platform::FileExists(FSource / name)) << name;
    EXPECT_EQ(ReadFileBytes(Root() + "/Ash/" + name), std::string("audio of ") + name);
  }
}

TEST_F(Mover, EmptyListDoesNothingAndEndsFull) {
  const auto plan = PlanMoves({}, Settings());
  EXPECT_TRUE(plan.Actions.empty());
  Perform(plan);
  // Even an empty run reports progress once, with 0 of 0 lines, and it does not make the root
  // folder.
  EXPECT_EQ(FProgress, std::vector<std::size_t>{0});
  EXPECT_FALSE(std::filesystem::exists(Root()));
}

// ---- what may be moved, and where

// One list line that names something a search would not have found.
struct THostileCase {
  // A plain C string, which is why the name lambda of the instantiation has to wrap it in
  // std::string.
  const char* Name;
  // Makes the entry in `folder` (beside a secret file "secret/id_ed25519") and returns its path.
  std::function<std::string(const TTempFolder& folder)> Make;
  std::string Error;  // empty: no action at all
};

// Mover already derives from testing::Test. WithParamInterface adds only the parameter, where
// TestWithParam would bring in a second Test base.
class HostileLines : public Mover, public testing::WithParamInterface<THostileCase> {};

// The entry is reported (or passed over) and left as it was; nothing reaches the root.
TEST_P(HostileLines, AreReportedAndLeft) {
  // Has to come before Make is called, since some cases return this file or link to it.
  std::filesystem::create_directories(FSource / "secret");
  WriteFileBytes(FSource / "secret/id_ed25519", "private key");
  const std::string path = GetParam().Make(FSource);
  // symlink_status looks at the entry itself and does not follow a link. It works for a dangling
  // link too, and would show a link that had been replaced by a file.
  const auto before = std::filesystem::symlink_status(path).type();
  // The ordinary song for the same artist shows that the refused line does not hold up the rest.
  const std::vector<TListItem> items = {Item(path, "Ash", "Cinders"), File("a.mp3", "Ash")};
  const auto plan = PlanMoves(items, Settings(1));
  std::vector<std::string> refused;
  for (const auto& action : plan.Actions) {
    if (action.Source == path) {
      EXPECT_EQ(action.Kind, TMoveActionKind::ReportError);
      refused.push_back(action.Error);
    }
  }
  // With an empty Error, no action may name the entry at all; otherwise exactly one report must,
  // with that reason.
  EXPECT_EQ(refused, GetParam().Error.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{GetParam().Error});
  const auto summary = Perform(plan);
  EXPECT_EQ(summary.Moved, 1u);
  EXPECT_EQ(summary.Failed, refused.size());
  EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
  EXPECT_EQ(ReadFileBytes(FSource / "secret/id_ed25519"), "private key");
  // Folders are passed over; the only file allowed below the root is the ordinary song.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
    if (!entry.is_directory()) {
      EXPECT_EQ(entry.path().string(), Root() + "/Ash/a.mp3");
    }
  }
}

std::string MakeLink(const TTempFolder& folder, const std::string& name, const std::string& to) {
  // The target is stored as given. A relative one such as "real.mp3" is looked up from the folder
  // of the link, and a target that does not exist is accepted, which gives the dangling case.
  std::filesystem::create_symlink(to, folder / name);
  return folder / name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLines,
    testing::Values(THostileCase{"SecretFileOutsideAnySearch",
                                 [](const TTempFolder& f) { return f / "secret/id_ed25519"; },
                                 "not an MP3 file"},
                    THostileCase{"TextFile",
                                 [](const TTempFolder& f) {
                                   WriteFileBytes(f / "notes", "text");
                                   return f / "notes";
                                 },
                                 "not an MP3 file"},
                    THostileCase{"MP3InTheMiddleOfTheName",
                                 [](const TTempFolder& f) {
                                   // The extension has to end the name; ".mp3" further forward
                                   // does not count.
                                   WriteFileBytes(f / "live.mp3.txt", "text");
                                   return f / "live.mp3.txt";
                                 },
                                 "not an MP3 file"},
                    THostileCase{"Fifo",
                                 [](const TTempFolder& f) {
                                   // The name is right but the entry is no regular file. Opening a
                                   // pipe to read would block until something writes to it, so it
                                   // has to be judged by its type.
                                   EXPECT_EQ(::mkfifo((f / "pipe.mp3").c_str(), 0600), 0);
                                   return f / "pipe.mp3";
                                 },
                                 "not an MP3 file"},
                    THostileCase{"LinkToTheSecret",
                                 [](const TTempFolder& f) {
                                   // The link's own name ends in .mp3, so the name alone would let
                                   // it pass.
                                   return MakeLink(f, "key.mp3", f / "secret/id_ed25519");
                                 },
                                 "a link"},
                    THostileCase{"RelativeLinkToAnMp3",
                                 [](const TTempFolder& f) {
                                   // Even a link to a real song in the same folder is refused:
                                   // being a link is reason enough, whatever it points to.
                                   WriteFileBytes(f / "real.mp3", "audio");
                                   return MakeLink(f, "alias.mp3", "real.mp3");
                                 },
                                 "a link"},
                    THostileCase{
                        "DanglingLink",
                        [](const TTempFolder& f) { return MakeLink(f, "gone.mp3", f / "nothing"); },
                        "a link"},
                    THostileCase{"FolderNamedLikeAFile",
                                 [](const TTempFolder& f) {
                                   // Passed over with no report, although its name looks like that
                                   // of a song.
                                   std::filesystem::create_directory(f / "Live.MP3");
                                   return f / "Live.MP3";
                                 },
                                 ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Mover, UpperCaseExtensionIsAnMp3File) {
  // The extension matches in any case, and the target keeps it as the source spells it.
  const std::vector<TListItem> items = {File("LOUD.MP3", "Ash"), File("soft.Mp3", "Ash")};
  EXPECT_EQ(Perform(PlanMoves(items, Settings(1))).Moved, 2u);
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/LOUD.MP3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Ash/soft.Mp3"));
}

TEST_F(Mover, LinkedFolderUnderTheRootIsNeverEntered) {
  TTempFolder outside;
  std::filesystem::create_directories(Root());
  // The artist folder under the root is a link to a folder elsewhere. Both songs would pass
  // through it, one on the way to Cinders and one directly.
  std::filesystem::create_directory_symlink(outside.Path(), Root() + "/Ash");
  const std::vector<TListItem> items = {File("a.mp3", "Ash", "Cinders"), File("b.mp3", "Ash")};
  const auto plan = PlanMoves(items, Settings(1));
  // The link is found while planning, so the plan holds no moves and no folder to create, only
  // reports.
  for (const auto& action : plan.Actions) EXPECT_EQ(action.Kind, TMoveActionKind::ReportError);
  EXPECT_EQ(Perform(plan).Failed, 2u);
  EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
  EXPECT_TRUE(platform::FileExists(FSource / "a.mp3"));
  EXPECT_TRUE(platform::FileExists(FSource / "b.mp3"));
}

// The folder was there when the plan was made and is a link by the time the files move.
TEST_F(Mover, FolderSwappedForALinkAfterPlanningIsNeverEntered) {
  TTempFolder outside;
  // The plan has to see real folders, so that nothing in it is refused and the swap is left for
  // the run to notice.
  std::filesystem::create_directories(Root() + "/Ash/Cinders");
  const std::vector<TListItem> items = {File("a.mp3", "Ash", "Cinders"), File("b.mp3", "Ash"),
                                        File("c.mp3", "Birch")};
  const auto plan = PlanMoves(items, Settings(1));
  std::filesystem::remove_all(Root() + "/Ash");
  std::filesystem::create_directory_symlink(outside.Path(), Root() + "/Ash");
  const auto summary = Perform(plan);
  // The run looks at the folders again and does not rely on what the plan saw: both Ash songs
  // fail, and Birch, outside the link, still moves.
  EXPECT_EQ(summary.Failed, 2u);
  EXPECT_EQ(summary.Moved, 1u);
  ASSERT_EQ(FErrors.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
  EXPECT_TRUE(platform::FileExists(FSource / "a.mp3"));
  EXPECT_TRUE(platform::FileExists(FSource / "b.mp3"));
  EXPECT_TRUE(platform::FileExists(Root() + "/Birch/c.mp3"));
}

// Names of everything below the folder, folders with a trailing "/".
std::set<std::string> Tree(const std::string& folder) {
  // Throws if the folder does not exist, so the root must be there by the time this is called.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Callers pass the root without a slash at its end, so the names start with one, as in
    // "/Ash/Cinders/".
    names.insert(entry.path().string().substr(folder.size()) + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

TEST_F(Mover, FailedMoveTakesAwayTheEmptyFoldersMadeForIt) {
  std::filesystem::create_directories(Root() + "/Birch");
  const std::vector<TListItem> items = {File("a.mp3", "Ash", "Cinders"),
                                        File("b.mp3", "Birch", "Bark")};
  const auto plan = PlanMoves(items, Settings(1));
  // No rename succeeds from the first call on, so both songs fail after their folders were made.
  // Cinders, Ash and Bark were made by the run, are empty again and go.
  FFaults.FailFromNthCall(platform::TOperation::Rename, 1, EACCES);
  EXPECT_EQ(Perform(plan).Failed, 2u);
  FFaults.Clear();
  EXPECT_EQ(Tree(Root()), (std::set<std::string>{"/Birch/"}));  // there before the run: kept
  EXPECT_TRUE(platform::FileExists(FSource / "a.mp3"));
  EXPECT_TRUE(platform::FileExists(FSource / "b.mp3"));
}

// After the first file's folder was taken away, the next file for it makes it again.
TEST_F(Mover, FolderTakenAwayAfterAFailureIsMadeAgainForTheNextFile) {
  const std::vector<TListItem> items = {File("a.mp3", "Ash", "Cinders"),
                                        File("b.mp3", "Ash", "Cinders")};
  const auto plan = PlanMoves(items, Settings(1));
  // Only the rename of a.mp3 fails. Its empty folders are taken away, and b.mp3 then needs the
  // same path.
  FFaults.FailNthCall(platform::TOperation::Rename, 1, EACCES);
  const auto summary = Perform(plan);
  FFaults.Clear();
  EXPECT_EQ(summary.Failed, 1u);
  EXPECT_EQ(summary.Moved, 1u);
  EXPECT_EQ(Tree(Root()), (std::set<std::string>{"/Ash/", "/Ash/Cinders/", "/Ash/Cinders/b.mp3"}));
}

}  // namespace
}  // namespace sorrelwright
