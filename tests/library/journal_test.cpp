// The undo journal's storage: records that survive a torn end, blobs named by content, the bound
// on its size and the fingerprint that tells a changed file.
#include "library/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "fixtures.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;

TJournalEntry RewriteEntry(std::string from, std::string to) {
  TJournalEntry entry;
  entry.Action = TJournalAction::Rewrite;
  entry.FromPath = std::move(from);
  entry.ToPath = std::move(to);
  entry.After = {.Size = 1234, .ModifiedNs = 1700000000123456789, .HeadHash = 1, .TailHash = ~0ull};
  entry.HeadBlob = "abc-3+def-4";
  entry.HeadSizeAfter = 99;
  entry.TailSizeAfter = 0;
  entry.ModifiedBeforeNs = 42;
  return entry;
}

TJournalRun SaveRun(std::string path) {
  TJournalRun run;
  run.Time = 1800000000;
  run.Kind = "save";
  run.BlobBytes = 7;
  run.Entries.push_back(RewriteEntry(path, path + " renamed"));
  return run;
}

void ExpectSameRun(const TJournalRun& a, const TJournalRun& b) {
  EXPECT_EQ(EncodeRun(a), EncodeRun(b));
  ASSERT_EQ(a.Entries.size(), b.Entries.size());
  for (std::size_t i = 0; i < a.Entries.size(); ++i) {
    EXPECT_EQ(a.Entries[i].FromPath, b.Entries[i].FromPath);
    EXPECT_EQ(a.Entries[i].After, b.Entries[i].After);
    EXPECT_EQ(a.Entries[i].HeadBlob, b.Entries[i].HeadBlob);
  }
}

TEST(Journal, RunsRoundTripWithPathsOfAnyBytes) {
  TJournalRun run = SaveRun(std::string("/m/a b\n\x01\xFF c.mp3"));
  TJournalEntry move;
  move.FromPath = "/m/x.mp3";
  move.ToPath = "/sorted/Band/Album/x.mp3";
  move.After.Size = 5;
  run.Entries.push_back(move);
  run.Root = "/sorted root";
  run.Group = "0123456789abcdef";
  TJournalRun decoded;
  ASSERT_TRUE(DecodeRun(EncodeRun(run), decoded));
  ExpectSameRun(decoded, run);
  EXPECT_EQ(decoded.Root, run.Root);
  EXPECT_EQ(decoded.Group, run.Group);
  EXPECT_EQ(decoded.Entries[0].TailBlob, "");
  EXPECT_EQ(decoded.Entries[1].Action, TJournalAction::Move);
  EXPECT_FALSE(DecodeRun("run 1 save", decoded));
  EXPECT_FALSE(DecodeRun("run 1 save 0\nrw 00 00 1 2 3", decoded));
}

// The text a journal holds on disk: journals written earlier must still read back.
TEST(Journal, ARunsTextStaysAsJournalsHoldIt) {
  TJournalRun run;
  run.Time = 1800000000;
  run.Kind = "move";
  run.Root = "/r";
  TJournalEntry move;
  move.FromPath = "/a\n";
  move.ToPath = "/r/b";
  move.After = {.Size = 12, .ModifiedNs = -3, .HeadHash = 0, .TailHash = 0xabcdef};
  run.Entries.push_back(move);
  EXPECT_EQ(EncodeRun(run), "run 1800000000 move 0 /r\nmv /a%0a /r/b 12 -3 0 abcdef");
  // Journals written before held every path in hexadecimal, and the hashes with all 16 digits.
  const std::string earlier =
      "run 1800000000 move 0 2f72\n"
      "mv 2f610a 2f722f62 12 -3 0000000000000000 0000000000abcdef";
  TJournalRun decoded;
  ASSERT_TRUE(DecodeRun(earlier, decoded));
  ExpectSameRun(decoded, run);
  EXPECT_EQ(decoded.Root, "/r");
}

// An absolute path stands as it is in the record, but for the bytes that would break its field
// or its line; any other path is written in hexadecimal.
TEST(Journal, PathsAreWrittenReadablyAndReadBackWhole) {
  const struct {
    std::string Path;
    std::string Field;
  } cases[] = {
      {"/m/Band/Song.mp3", "/m/Band/Song.mp3"},
      {"/m/a b", "/m/a+b"},
      {"/m/a+b", "/m/a%2bb"},
      {"/m/100%", "/m/100%25"},
      {std::string("/m/\x01\t\n\r\x7f", 8), "/m/%01%09%0a%0d%7f"},
      {"/m/Se\xC3\xB1or \xFF", "/m/Se\xC3\xB1or+\xFF"},
      {"m/relative", "6d2f72656c6174697665"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TJournalRun run;
    run.Kind = "move";
    TJournalEntry move;
    move.FromPath = c.Path;
    move.ToPath = "/t";
    run.Entries.push_back(move);
    const std::string text = EncodeRun(run);
    EXPECT_EQ(text, "run 0 move 0\nmv " + c.Field + " /t 0 0 0 0") << c.Path;
    TJournalRun decoded;
    ASSERT_TRUE(DecodeRun(text, decoded)) << c.Path;
    EXPECT_EQ(decoded.Entries.at(0).FromPath, c.Path);
  }
  TJournalRun decoded;
  for (const char* broken : {"/a%2", "/a%zz", "/a%", "/a%-1"}) {
    EXPECT_FALSE(DecodeRun(std::string("run 0 move 0\nmv ") + broken + " /t 0 0 0 0", decoded))
        << broken;
  }
}

TEST(Journal, AppendedRunsReadBackAndATornLastRecordIsIgnored) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  ASSERT_FALSE(journal.Append(SaveRun("/m/one.mp3")));
  ASSERT_FALSE(journal.Append(SaveRun("/m/two.mp3")));
  ASSERT_EQ(journal.Runs().size(), 2u);
  ExpectSameRun(journal.Runs()[1], SaveRun("/m/two.mp3"));

  const std::string path = folder / "state/journal";
  const std::string whole = test::ReadFileBytes(path);
  // Cut inside the second record, and a second record with a flipped byte.
  const std::string first = whole.substr(0, whole.find("SWJ1", 1));
  for (const std::string& damaged :
       {whole.substr(0, whole.size() - 5), first + "SWJ1 9", first + "SWJ1 x y\n"}) {
    test::WriteFileBytes(path, damaged);
    ASSERT_EQ(journal.Runs().size(), 1u);
    ExpectSameRun(journal.Runs()[0], SaveRun("/m/one.mp3"));
  }
  std::string flipped = whole;
  flipped[flipped.size() - 3] ^= 1;
  test::WriteFileBytes(path, flipped);
  EXPECT_EQ(journal.Runs().size(), 1u);
}

// Two programs saving at once interleave their records: what a run did can come after another
// run's record, and still applies to its own run (the latest with its id), never to another.
TEST(Journal, WhatARunDidAppliesToItsOwnRunWhereverItStands) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  const auto run = [](std::string id, std::vector<std::string> paths) {
    TJournalRun saved = SaveRun(paths.front());
    saved.Id = std::move(id);
    for (std::size_t i = 1; i < paths.size(); ++i)
      saved.Entries.push_back(RewriteEntry(paths[i], paths[i] + " renamed"));
    return saved;
  };
  ASSERT_FALSE(journal.Append(run("a", {"/m/a0.mp3", "/m/a1.mp3"})));
  ASSERT_FALSE(journal.Append(run("b", {"/m/b0.mp3", "/m/b1.mp3"})));
  ASSERT_FALSE(
      journal.AppendDone({.Id = "a", .NotDone = {0}, .Renamed = {}, .RemovedFolders = {}}));
  ASSERT_FALSE(journal.Append(run("c", {"/m/c0.mp3"})));  // never done: interrupted
  ASSERT_FALSE(journal.AppendDone(
      {.Id = "b", .NotDone = {}, .Renamed = {{1, "/m/b1 (1).mp3"}}, .RemovedFolders = {"/m/x"}}));
  ASSERT_FALSE(
      journal.AppendDone({.Id = "nobody", .NotDone = {0}, .Renamed = {}, .RemovedFolders = {}}));

  const std::vector<TJournalRun> runs = journal.Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].Done);
  ASSERT_EQ(runs[0].Entries.size(), 1u);
  EXPECT_EQ(runs[0].Entries[0].FromPath, "/m/a1.mp3");
  EXPECT_TRUE(runs[1].Done);
  ASSERT_EQ(runs[1].Entries.size(), 2u);
  EXPECT_EQ(runs[1].Entries[1].ToPath, "/m/b1 (1).mp3");
  EXPECT_EQ(runs[1].RemovedFolders, std::vector<std::string>{"/m/x"});
  EXPECT_FALSE(runs[2].Done);
  EXPECT_EQ(runs[2].Entries.size(), 1u);
  EXPECT_TRUE(runs[2].RemovedFolders.empty());

  // A run recorded again under the same id (a copied journal): a record of what it did, even
  // one that does not follow it at once, is the latest run's.
  const TJournalDone noneDone{.Id = "a", .NotDone = {0}, .Renamed = {}, .RemovedFolders = {}};
  ASSERT_FALSE(journal.Append(run("a", {"/m/again.mp3"})));
  ASSERT_FALSE(journal.Append(run("d", {"/m/d0.mp3"})));
  ASSERT_FALSE(journal.AppendDone(noneDone));
  const std::vector<TJournalRun> again = journal.Runs();
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[0].Entries.size(), 1u);
  EXPECT_TRUE(again[3].Done);
  EXPECT_TRUE(again[3].Entries.empty());

  // The same when the index of the ids is made only after both runs are in.
  TTempFolder other;
  const TJournal copied(other / "state");
  ASSERT_FALSE(copied.Append(run("a", {"/m/x0.mp3"})));
  ASSERT_FALSE(copied.Append(run("a", {"/m/x1.mp3"})));
  ASSERT_FALSE(copied.Append(run("y", {"/m/y0.mp3"})));
  ASSERT_FALSE(copied.AppendDone(noneDone));
  const std::vector<TJournalRun> copies = copied.Runs();
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_FALSE(copies[0].Done);
  EXPECT_EQ(copies[0].Entries.size(), 1u);
  EXPECT_TRUE(copies[1].Done);
  EXPECT_TRUE(copies[1].Entries.empty());
}

// A record cut short by a kill while it was written is taken away by the next append, which
// would otherwise stand unread behind it.
TEST(Journal, AnAppendAfterATornRecordIsReadBack) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  ASSERT_FALSE(journal.Append(SaveRun("/m/one.mp3")));
  ASSERT_FALSE(journal.Append(SaveRun("/m/two.mp3")));
  const std::string path = folder / "state/journal";
  const std::string whole = test::ReadFileBytes(path);
  const std::string first = whole.substr(0, whole.find("SWJ1", 1));
  const std::string second = whole.substr(first.size());
  const std::size_t headEnd = second.find('\n') + 1;
  // Cut in the payload, at its last line end, after the head, and inside the head.
  for (const std::size_t cut :
       {second.size() / 2, second.size() - 1, headEnd, headEnd - 3, std::size_t{6}}) {
    SCOPED_TRACE(cut);
    test::WriteFileBytes(path, first + second.substr(0, cut));
    ASSERT_FALSE(journal.Append(SaveRun("/m/three.mp3")));
    const std::vector<TJournalRun> runs = journal.Runs();
    // Cut at its last line end, the record is whole by its size and checksum, and stays.
    const bool whole = cut == second.size() - 1;
    ASSERT_EQ(runs.size(), whole ? 3u : 2u);
    ExpectSameRun(runs[0], SaveRun("/m/one.mp3"));
    ExpectSameRun(runs.back(), SaveRun("/m/three.mp3"));
  }
}

TEST(Journal, AJournalThatIsOffRecordsNothing) {
  const TJournal off("");
  EXPECT_FALSE(off.Enabled());
  EXPECT_FALSE(off.Append(SaveRun("/m/a.mp3")));
  EXPECT_TRUE(off.Runs().empty());
}

TEST(Journal, ForUserFollowsTheEnvironment) {
  TTempFolder folder;
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string savedState = oldState ? oldState : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "/";
  ::setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(TJournal::ForUser().Folder(), folder.Path() + "/sorrelwright/");
  ::setenv("SORRELWRIGHT_JOURNAL", "off", 1);
  EXPECT_FALSE(TJournal::ForUser().Enabled());
  ::unsetenv("SORRELWRIGHT_JOURNAL");
  ::setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: the default applies
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(TJournal::ForUser().Folder(), "/home/someone/.local/state/sorrelwright/");
  ::setenv("HOME", savedHome.c_str(), 1);
  if (oldState) {
    ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

TEST(Journal, BlobsAreStoredOncePerContentAndCutAtTheGivenPlaces) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  const std::string picture(5000, 'p');
  const std::string first = "tag one" + picture + "end";
  const std::string second = "tag two!" + picture + "end";
  std::string firstReference, secondReference;
  std::int64_t stored = 0;
  ASSERT_FALSE(journal.StoreBlob(first, {7, 5007}, firstReference, stored));
  EXPECT_EQ(stored, static_cast<std::int64_t>(first.size()));
  ASSERT_FALSE(journal.StoreBlob(second, {8, 5008}, secondReference, stored));
  EXPECT_EQ(stored, static_cast<std::int64_t>(first.size()) + 8);  // the picture and end were kept
  std::string loaded;
  ASSERT_FALSE(journal.LoadBlob(firstReference, loaded));
  EXPECT_EQ(loaded, first);
  ASSERT_FALSE(journal.LoadBlob(secondReference, loaded));
  EXPECT_EQ(loaded, second);
  EXPECT_FALSE(journal.LoadBlob("", loaded));
  EXPECT_EQ(loaded, "");
  EXPECT_TRUE(journal.LoadBlob("../journal", loaded));
}

// A blob whose name is taken by other bytes never stands in for the bytes asked for.
TEST(Journal, ATakenBlobNameWithOtherContentGetsANameOfItsOwn) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  std::string reference;
  std::int64_t stored = 0;
  ASSERT_FALSE(journal.StoreBlob("the old tag", {}, reference, stored));
  test::WriteFileBytes(folder / ("state/blobs/" + reference), "other bytes");
  std::string second;
  ASSERT_FALSE(journal.StoreBlob("the old tag", {}, second, stored));
  EXPECT_NE(second, reference);
  std::string loaded;
  ASSERT_FALSE(journal.LoadBlob(second, loaded));
  EXPECT_EQ(loaded, "the old tag");
}

TEST(Journal, OldestRunsAndTheirBlobsGoPastTheLimit) {
  TTempFolder folder;
  const TJournal journal(folder / "state", 3000);
  std::vector<std::string> references;
  for (int i = 0; i < 4; ++i) {
    TJournalRun run = SaveRun("/m/" + std::to_string(i) + ".mp3");
    std::string reference;
    ASSERT_FALSE(journal.StoreBlob(std::string(1000, static_cast<char>('a' + i)), {}, reference,
                                   run.BlobBytes));
    run.Entries[0].HeadBlob = reference;
    references.push_back(reference);
    ASSERT_FALSE(journal.Append(run));
  }
  // An append never trims: the save that passes the limit does not wait for it.
  EXPECT_EQ(journal.Runs().size(), 4u);
  journal.TrimPastLimit();
  const std::vector<TJournalRun> runs = journal.Runs();
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(runs.size(), 4u);
  EXPECT_EQ(runs.back().Entries[0].FromPath, "/m/3.mp3");
  std::string loaded;
  EXPECT_TRUE(journal.LoadBlob(references[0], loaded));  // dropped with its run
  EXPECT_FALSE(journal.LoadBlob(references[3], loaded));
  EXPECT_EQ(loaded, std::string(1000, 'd'));
}

// The limit counts the blob bytes of every run, however many records there are and however
// large: runs of a move of many files among runs of single saves.
TEST(Journal, TheLimitCountsTheBlobBytesOfLargeAndSmallRuns) {
  struct TCase {
    int SmallRuns;
    std::size_t LargeRunFiles;
    std::int64_t BlobBytesEach;
    bool Trimmed;
  };
  const TCase cases[] = {
      {40, 0, 0, false},       // 40 records of one save, 160 KB, below the limit
      {40, 0, 8000, true},     // their blob bytes pass it
      {10, 4000, 0, true},     // a record larger than the limit
      {10, 200, 0, false},     // a record of 200 files, below it
      {1, 200, 400000, true},  // two runs, the blob bytes of the first pass it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.SmallRuns) + " small runs, " + std::to_string(c.LargeRunFiles) +
                 " files in the large run");
    TTempFolder folder;
    const TJournal journal(folder / "state", 400000);
    TJournalRun large;
    large.Kind = "move";
    large.BlobBytes = c.BlobBytesEach;
    for (std::size_t i = 0; i < c.LargeRunFiles; ++i) {
      TJournalEntry entry;
      entry.FromPath = "/music/some artist/some album/track " + std::to_string(i) + ".mp3";
      entry.ToPath = "/sorted/Some Artist/Some Album/track " + std::to_string(i) + ".mp3";
      large.Entries.push_back(entry);
    }
    if (!large.Entries.empty()) {
      ASSERT_FALSE(journal.Append(large));
    }
    for (int i = 0; i < c.SmallRuns; ++i) {
      // A long name makes each record about 4 KB: the records of a run pass 64 KB now and then.
      TJournalRun run = SaveRun("/m/" + std::string(2000, 'x') + std::to_string(i) + ".mp3");
      run.BlobBytes = c.BlobBytesEach;
      ASSERT_FALSE(journal.Append(run));
      journal.TrimPastLimit();
    }
    const std::vector<TJournalRun> runs = journal.Runs();
    const std::size_t written = c.SmallRuns + (large.Entries.empty() ? 0 : 1);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.size() < written, c.Trimmed);
    const std::int64_t kept =
        static_cast<std::int64_t>(test::ReadFileBytes(folder / "state/journal").size());
    std::int64_t blobs = 0;
    for (const TJournalRun& run : runs) blobs += run.BlobBytes;
    if (runs.size() > 1) {
      EXPECT_LE(kept + blobs, 400000);
    }
  }
}

TEST(Journal, FingerprintTellsAChangedFile) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  test::WriteFileBytes(path, test::Audio(200000));
  TFingerprint before, again, after;
  ASSERT_FALSE(FingerprintOf(path, before));
  ASSERT_FALSE(FingerprintOf(path, again));
  EXPECT_EQ(before, again);
  std::string changed = test::Audio(200000);
  changed[199990] ^= 1;  // the tail only
  test::WriteFileBytes(path, changed);
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {before.ModifiedNs / 1000000000, before.ModifiedNs % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);  // even with the old time
  ASSERT_FALSE(FingerprintOf(path, after));
  EXPECT_NE(after, before);
  EXPECT_TRUE(FingerprintOf(folder / "missing.mp3", after));
}

}  // namespace
}  // namespace sorrelwright
