/*
 * Runs SaveTrack on real files in a temporary folder and checks the result it returns, the bytes
 * on disk and the folder's entries. The fixture's Save turns a name and fields into a request and
 * passes its own track model along, so tests can compare the file with the tag built from that
 * model. A save first writes a new file and renames it into place, and only then gives it the name
 * made from the pattern; tests that inject faults or outside changes count Rename calls on that
 * order. They clear the faults before looking at the files.
 */
#include "library/save_track.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

const std::string kAudio = test::Audio(4096);

// A file with an old tag, audio and an ID3v1 trailer.
std::string OldFile() {
  // These values differ from the old ID3v2 frames and from Fields(), so a value left over in a
  // saved file shows where it came from.
  test::TTrailerFields trailer;
  trailer.Title = "v1 title";
  trailer.Artist = "v1 artist";
  trailer.Track = 3;
  return test::Tag(3, test::Frame23("TIT2", test::Latin1Text("old title")) +
                          test::Frame23("TPE1", test::Latin1Text("old artist"))) +
         kAudio + test::Trailer(trailer);
}

// How the save words a refused permission where the folder may be written.
std::string PermissionWords() {
  // The system's own text is asked for at run time, because its wording depends on the C library
  // and not on this program.
  return "you may not read or replace the file (" +
         std::make_error_code(std::errc::permission_denied).message() + ")";
}

// The track is text, as a user would type it. The default "7" becomes "07" in the file name made
// from the pattern, while the tag holds the number 7.
TSaveFields Fields(std::string track = "7") {
  return {.Title = "Low Tide",
          .Artist = "Kestrel",
          .Album = "Shoreline",
          .Year = "1999",
          .Genre = "Ambient",
          .Track = std::move(track)};
}

class SaveTrackTest : public testing::Test {
 protected:
  // The name is taken relative to the temporary folder. FTrack is handed over by reference and
  // holds the new tag after a successful save, which is why tests can build the expected bytes
  // from it.
  TSaveResult Save(const std::string& name, TSaveFields fields, bool rename = true) {
    TSaveRequest request;
    request.Path = FFolder / name;
    request.NamingPattern = std::string(kDefaultNamingFormat);
    request.Rename = rename;
    request.Fields = std::move(fields);
    return SaveTrack(request, FTrack);
  }
  // The file as a fresh track model reads it.
  static TMP3File Reread(const std::string& path) {
    // A new model is used so that the values come from the disk and not from what the save left in
    // FTrack.
    TMP3File track;
    track.Load(path);
    return track;
  }

  TTempFolder FFolder;
  TMP3File FTrack;
  // Members are destroyed in reverse order, so the fault scope ends before the temporary folder
  // does.
  test::TFaultScope FFaults;
};

TEST_F(SaveTrackTest, RenamesAfterThePatternAndRewritesTheTag) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  const TSaveResult result = Save("track07.mp3", Fields());
  EXPECT_TRUE(result.FileFound);
  EXPECT_TRUE(result.Saved);
  EXPECT_TRUE(result.RenameError.empty());
  EXPECT_TRUE(result.WriteError.empty());
  // An assertion that stops the test, since everything below reads the file at this path.
  ASSERT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide.mp3");
  EXPECT_FALSE(platform::FileExists(FFolder / "track07.mp3"));

  const TMP3File saved = Reread(result.Path);
  EXPECT_EQ(saved.V2Tag.Version, 3);
  EXPECT_EQ(saved.V2Tag.Title, "Low Tide");
  EXPECT_EQ(saved.V2Tag.Artist, "Kestrel");
  EXPECT_EQ(saved.V2Tag.Album, "Shoreline");
  EXPECT_EQ(saved.V2Tag.Year, "1999");
  EXPECT_EQ(saved.V2Tag.Genre, "Ambient");
  EXPECT_EQ(saved.V2Tag.Track, 7);
  EXPECT_EQ(saved.V2Tag.Comment, kSavedMarker);
  EXPECT_FALSE(saved.V1Tag.HasTag);
  const std::string bytes = ReadFileBytes(result.Path);
  EXPECT_EQ(bytes.substr(bytes.size() - kAudio.size()), kAudio);
  // Tag and audio together account for the whole file, so nothing lies between them and the 128
  // bytes of the old trailer are gone.
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(saved.V2Tag.TagSize) + kAudio.size());
}

TEST_F(SaveTrackTest, WithoutRenameTheNameStays) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  const TSaveResult result = Save("track07.mp3", Fields(), false);
  EXPECT_TRUE(result.Saved);
  EXPECT_EQ(result.Path, FFolder / "track07.mp3");
  EXPECT_FALSE(platform::FileExists(FFolder / "Kestrel - 07 - Low Tide.mp3"));
  EXPECT_EQ(Reread(result.Path).V2Tag.Title, "Low Tide");
}

TEST_F(SaveTrackTest, NameThatAlreadyFitsIsKept) {
  // The file already has the name the pattern makes. It must not count itself as another file in
  // the way, which would give it the name with " (1)".
  WriteFileBytes(FFolder / "Kestrel - 07 - Low Tide.mp3", OldFile());
  const TSaveResult result = Save("Kestrel - 07 - Low Tide.mp3", Fields());
  EXPECT_TRUE(result.Saved);
  EXPECT_TRUE(result.RenameError.empty());
  EXPECT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide.mp3");
  EXPECT_FALSE(platform::FileExists(FFolder / "Kestrel - 07 - Low Tide (1).mp3"));
  EXPECT_EQ(Reread(result.Path).V2Tag.Comment, kSavedMarker);
}

TEST_F(SaveTrackTest, TakenNameIsNumberedAndTheOtherFileUntouched) {
  WriteFileBytes(FFolder / "Kestrel - 07 - Low Tide.mp3", "another song");
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  const TSaveResult result = Save("track07.mp3", Fields());
  EXPECT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide (1).mp3");
  EXPECT_TRUE(result.Saved);
  EXPECT_EQ(ReadFileBytes(FFolder / "Kestrel - 07 - Low Tide.mp3"), "another song");
}

TEST_F(SaveTrackTest, BlanksAroundTheValuesAreNotSaved) {
  WriteFileBytes(FFolder / "a.mp3", OldFile());
  // The track has a blank in front only: "7 " with one behind is saved as 0, as the table of track
  // texts below shows.
  const TSaveFields padded = {.Title = "  Low Tide \t",
                              .Artist = " Kestrel ",
                              .Album = "\tShoreline ",
                              .Year = " 1999 ",
                              .Genre = "  Ambient  ",
                              .Track = " 7"};
  const TSaveResult result = Save("a.mp3", padded, false);
  const TMP3File saved = Reread(result.Path);
  EXPECT_EQ(saved.V2Tag.Title, "Low Tide");
  EXPECT_EQ(saved.V2Tag.Artist, "Kestrel");
  EXPECT_EQ(saved.V2Tag.Album, "Shoreline");
  EXPECT_EQ(saved.V2Tag.Year, "1999");
  EXPECT_EQ(saved.V2Tag.Genre, "Ambient");
  EXPECT_EQ(saved.V2Tag.Track, 7);
  // The fields of the model are the trimmed values too.
  EXPECT_EQ(FTrack.V2Tag.Title, "Low Tide");
}

TEST(SavedTrackNumber, WholeNumberModulo256) {
  // The number is reduced to one byte: 300 - 256 = 44, and -1 wraps to 255. "$10" is read as
  // hexadecimal, 16. A leading blank is accepted, but anything behind the digits makes the text no
  // number, which gives 0. So does a number too large: 99999999999 would leave 255 as its
  // remainder, yet 0 is expected.
  const std::pair<const char*, int> cases[] = {
      {"7", 7},  {"300", 44}, {"-1", 255}, {"256", 0},  {"x", 0},    {"7 ", 0},
      {" 7", 7}, {"", 0},     {"$10", 16}, {"+12", 12}, {"-256", 0}, {"99999999999", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(SavedTrackNumber(text), expected) << text;
}

TEST_F(SaveTrackTest, TrackTextsAsSaved) {
  const std::pair<const char*, int> cases[] = {{"300", 44}, {"-1", 255}, {"A", 0}, {"7 ", 0}};
  for (const auto& [text, expected] : cases) {
    // Written anew in each pass, so a track number cannot come from the save before. The old
    // trailer holds track 3, and "A" must still give 0 instead of falling back to it.
    WriteFileBytes(FFolder / "a.mp3", OldFile());
    const TSaveResult result = Save("a.mp3", Fields(text), false);
    ASSERT_TRUE(result.Saved) << text;
    EXPECT_EQ(Reread(result.Path).V2Tag.Track, expected) << text;
  }
}

TEST_F(SaveTrackTest, FailingRenameIsReportedAndTheFileIsSavedUnderItsOldName) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // The fault is tied to the path and not to a call number. Putting the new file in place is a
  // Rename call as well, and it has to succeed here for the tag to be saved under the old name.
  FFaults.FailCallsOnPaths(platform::TOperation::Rename, FFolder / "track07.mp3", EACCES);
  const TSaveResult result = Save("track07.mp3", Fields());
  FFaults.Clear();
  EXPECT_EQ(result.Path, FFolder / "track07.mp3");
  EXPECT_EQ(result.RenameError,
            "'" + FFolder / "track07.mp3" +
                "' was not renamed to 'Kestrel - 07 - Low Tide.mp3': " + PermissionWords());
  EXPECT_EQ(RenameErrorMessage(result), "Could not rename the file\r\n" + result.RenameError);
  EXPECT_TRUE(result.Saved);
  EXPECT_TRUE(result.WriteError.empty());
  EXPECT_EQ(Reread(FFolder / "track07.mp3").V2Tag.Comment, kSavedMarker);
  // One entry means that the new file took the old one's place and no working file stayed behind.
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);
}

TEST_F(SaveTrackTest, FailingRewriteKeepsTheFileWholeUnderItsOldName) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  FFaults.FailNthCall(platform::TOperation::Rename, 1, EIO);  // the new file's put in place
  const TSaveResult result = Save("track07.mp3", Fields());
  FFaults.Clear();
  EXPECT_FALSE(result.Saved);
  // The rename to the pattern's name comes after the rewrite. It was never tried, so it has no
  // error to report.
  EXPECT_TRUE(result.RenameError.empty());
  EXPECT_EQ(result.Path, FFolder / "track07.mp3");
  EXPECT_EQ(result.WriteError, "'" + FFolder / "track07.mp3" +
                                   "': " + std::make_error_code(std::errc::io_error).message() +
                                   "; the file was left as it was");
  EXPECT_EQ(SaveErrorMessage(result), "Could not save IDv2 stuff to file\r\n" + result.WriteError);
  // The trailer too: nothing is cut before the new file is in place.
  const auto entries = test::EntriesIn(FFolder.Path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries.begin()->second == OldFile());
}

TEST_F(SaveTrackTest, FailuresAreToldInPlainWordsNamingTheFile) {
  // Each case fails the first call of a different operation in the rewrite. The two full-disk
  // errors, no space left and quota used up, share the same words but keep the system's own text
  // in brackets.
  const struct {
    platform::TOperation Operation;
    int ErrorNumber;
    std::string Words;
  } cases[] = {
      {platform::TOperation::Lock, EWOULDBLOCK,
       "another program holds the file (it keeps it locked)"},
      {platform::TOperation::CreateUnnamed, EROFS, "the folder is on a read-only file system"},
      {platform::TOperation::Write, ENOSPC,
       "the disk is full (" + std::error_code(ENOSPC, std::generic_category()).message() + ")"},
      {platform::TOperation::CopyData, EDQUOT,
       "the disk is full (" + std::error_code(EDQUOT, std::generic_category()).message() + ")"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh file and fails once; the checks below then want the old bytes
    // under the old name and nothing else in the folder.
    WriteFileBytes(FFolder / "track07.mp3", OldFile());
    FFaults.FailNthCall(c.Operation, 1, c.ErrorNumber);
    const TSaveResult result = Save("track07.mp3", Fields());
    FFaults.Clear();
    EXPECT_FALSE(result.Saved) << c.Words;
    EXPECT_EQ(result.WriteError,
              "'" + FFolder / "track07.mp3" + "': " + c.Words + "; the file was left as it was");
    EXPECT_EQ(ReadFileBytes(FFolder / "track07.mp3"), OldFile()) << c.Words;
    EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u) << c.Words;
  }
}

TEST_F(SaveTrackTest, ReadOnlyFolderIsToldAsSuch) {
  // Permission bits do not stop root, so the save would succeed and the test would fail for no
  // fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // 0555 lets the folder be read and entered but takes no new entries, so the new file cannot be
  // made. The message has to blame the folder, unlike PermissionWords, which speaks of the file.
  ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0555), 0);
  const TSaveResult result = Save("track07.mp3", Fields());
  EXPECT_FALSE(result.Saved);
  EXPECT_TRUE(result.RenameError.empty());  // not tried: the rewrite failed first
  EXPECT_EQ(result.WriteError, "'" + FFolder / "track07.mp3" +
                                   "': the folder is read-only for you (" +
                                   std::make_error_code(std::errc::permission_denied).message() +
                                   "); the file was left as it was");
  EXPECT_EQ(ReadFileBytes(FFolder / "track07.mp3"), OldFile());
}

TEST_F(SaveTrackTest, FileWithATrailerOnlyGivesItsValuesToTheNewTag) {
  test::TTrailerFields trailer;
  trailer.Title = "v1 only";
  WriteFileBytes(FFolder / "a.mp3", kAudio + test::Trailer(trailer));
  const TSaveResult result = Save("a.mp3", Fields(), false);
  ASSERT_TRUE(result.Saved) << result.WriteError;
  // The file had no ID3v2 tag in front, so the new one is added before the audio and the 128-byte
  // trailer is cut from the end.
  EXPECT_EQ(ReadFileBytes(result.Path), FTrack.V2Tag.BuildTag() + kAudio);
}

TEST_F(SaveTrackTest, FileThatIsATrailerAloneIsRefusedWhole) {
  // 128 bytes, all of them the trailer: without it there is nothing to put a tag in front of.
  test::TTrailerFields trailer;
  trailer.Title = "the only copy of this title";
  const std::string bytes = test::Trailer(trailer);
  WriteFileBytes(FFolder / "a.mp3", bytes);
  const TSaveResult result = Save("a.mp3", Fields());
  EXPECT_FALSE(result.Saved);
  EXPECT_EQ(result.Path, FFolder / "a.mp3");
  // Only the telling part of the message is looked for, so the rest of its wording may change.
  EXPECT_NE(result.WriteError.find("too short"), std::string::npos) << result.WriteError;
  EXPECT_EQ(ReadFileBytes(FFolder / "a.mp3"), bytes);
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);
}

TEST_F(SaveTrackTest, FilesNamedLikeOldTemporariesAreLeftAlone) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  WriteFileBytes(FFolder / "track07.mp3~", "someone's backup");
  // The link has the new name with "~" added and leads to the backup. A save that wrote a
  // temporary file under that name would write through the link and destroy the backup.
  ASSERT_EQ(::symlink("track07.mp3~", (FFolder / "Kestrel - 07 - Low Tide.mp3~").c_str()), 0);
  const TSaveResult result = Save("track07.mp3", Fields());
  ASSERT_TRUE(result.Saved) << result.WriteError;
  EXPECT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide.mp3");
  EXPECT_EQ(ReadFileBytes(FFolder / "track07.mp3~"), "someone's backup");
  // The renamed song, the backup and the link: nothing was added or removed.
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 3u);
}

TEST_F(SaveTrackTest, SymbolicLinkIsRenamedAndKeepsPointingAtTheRewrittenFile) {
  ASSERT_EQ(::mkdir((FFolder / "store").c_str(), 0755), 0);
  WriteFileBytes(FFolder / "store/real.mp3", OldFile());
  // The target is relative to the link's folder. The rename stays within that folder, so the link
  // still leads to the same file afterwards.
  ASSERT_EQ(::symlink("store/real.mp3", (FFolder / "track07.mp3").c_str()), 0);
  const TSaveResult result = Save("track07.mp3", Fields());
  ASSERT_TRUE(result.Saved) << result.WriteError;
  ASSERT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide.mp3");
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and describe the audio file, so a link
  // replaced by a regular file would go unnoticed.
  ASSERT_EQ(::lstat(result.Path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // The rewrite went to the file behind the link, and that file kept its own name in its own
  // folder.
  EXPECT_EQ(ReadFileBytes(FFolder / "store/real.mp3"), FTrack.V2Tag.BuildTag() + kAudio);
  EXPECT_EQ(test::EntriesIn(FFolder / "store").size(), 1u);
}

TEST_F(SaveTrackTest, NameTakenAtTheLastMomentGivesTheNextNumber) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // The first rename puts the new file in place; just before the second, the rename to the
  // pattern's name, another program takes that name.
  FFaults.RunOnNthCall(platform::TOperation::Rename, 2, [&] {
    WriteFileBytes(FFolder / "Kestrel - 07 - Low Tide.mp3", "another song");
  });
  const TSaveResult result = Save("track07.mp3", Fields());
  FFaults.Clear();
  ASSERT_TRUE(result.Saved) << result.WriteError;
  EXPECT_TRUE(result.RenameError.empty()) << result.RenameError;
  // The rename must not replace a file that appeared after the name was chosen. It fails instead,
  // and the save goes on to the next number without reporting an error.
  EXPECT_EQ(result.Path, FFolder / "Kestrel - 07 - Low Tide (1).mp3");
  EXPECT_EQ(ReadFileBytes(FFolder / "Kestrel - 07 - Low Tide.mp3"), "another song");
  EXPECT_EQ(ReadFileBytes(result.Path), FTrack.V2Tag.BuildTag() + kAudio);
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 2u);
}

TEST_F(SaveTrackTest, NameTakenByAFolderAtTheLastMomentIsReported) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // The same moment as in the test before, but a folder takes the name. Here no number is tried:
  // the tag is already saved, the old name stays and the error is reported.
  FFaults.RunOnNthCall(platform::TOperation::Rename, 2,
                       [&] { ::mkdir((FFolder / "Kestrel - 07 - Low Tide.mp3").c_str(), 0755); });
  const TSaveResult result = Save("track07.mp3", Fields());
  FFaults.Clear();
  EXPECT_TRUE(result.Saved) << result.WriteError;
  EXPECT_EQ(result.Path, FFolder / "track07.mp3");
  EXPECT_NE(result.RenameError.find("'Kestrel - 07 - Low Tide.mp3'"), std::string::npos)
      << result.RenameError;
}

// A pattern whose fields are all empty would name the file ".mp3", hiding it: the tag is saved
// and the file keeps its name.
TEST_F(SaveTrackTest, EmptyNameIsNotGivenAndTheTagIsSaved) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // The request is built by hand because the fixture's Save always uses the default pattern.
  // Rename is left at its default, which asks for the rename, as the expected error shows.
  TSaveRequest request;
  request.Path = FFolder / "track07.mp3";
  request.NamingPattern = "%2";
  request.Fields = Fields();
  // "%2" stands for the album. Blanks are trimmed before the name is made, so two spaces count as
  // empty.
  request.Fields.Album = "  ";
  const TSaveResult result = SaveTrack(request, FTrack);
  EXPECT_TRUE(result.Saved) << result.WriteError;
  EXPECT_EQ(result.Path, FFolder / "track07.mp3");
  EXPECT_NE(result.RenameError.find("makes no name"), std::string::npos) << result.RenameError;
  EXPECT_FALSE(platform::FileExists(FFolder / ".mp3"));
  EXPECT_EQ(Reread(result.Path).V2Tag.Comment, kSavedMarker);
}

TEST_F(SaveTrackTest, NameTooLongIsReportedBeforeTheFileIsTouched) {
  WriteFileBytes(FFolder / "track07.mp3", OldFile());
  // The rewrite fails too: the name was refused before it began, not after.
  FFaults.FailNthCall(platform::TOperation::Sync, 1, EIO);
  TSaveFields fields = Fields();
  fields.Title = std::string(300, 't');  // 300 bytes and more for a name: no folder takes it
  const TSaveResult result = Save("track07.mp3", fields);
  FFaults.Clear();
  EXPECT_FALSE(result.Saved);
  EXPECT_NE(result.RenameError.find("longer than the folder allows"), std::string::npos)
      << result.RenameError;
  EXPECT_EQ(ReadFileBytes(FFolder / "track07.mp3"), OldFile());
  EXPECT_EQ(test::EntriesIn(FFolder.Path()).size(), 1u);

  // Without the failure the file is saved under its old name.
  const TSaveResult saved = Save("track07.mp3", fields);
  EXPECT_TRUE(saved.Saved);
  EXPECT_FALSE(saved.RenameError.empty());
  EXPECT_EQ(saved.Path, FFolder / "track07.mp3");
}

TEST_F(SaveTrackTest, FileWithoutTrailerKeepsItsAudio) {
  // Audio with no tag at either end. Its last 128 bytes must not be taken for a trailer and cut
  // off.
  WriteFileBytes(FFolder / "a.mp3", kAudio);
  const TSaveResult result = Save("a.mp3", Fields(), false);
  EXPECT_TRUE(result.Saved);
  const std::string bytes = ReadFileBytes(result.Path);
  EXPECT_EQ(bytes.substr(bytes.size() - kAudio.size()), kAudio);
}

TEST_F(SaveTrackTest, MissingFileIsLeftAlone) {
  const TSaveResult result = Save("gone.mp3", Fields());
  // FileFound is the only sign of a missing file. Both error texts stay empty, so a caller that
  // looks at those alone would not notice, and no file is created under the pattern's name.
  EXPECT_FALSE(result.FileFound);
  EXPECT_FALSE(result.Saved);
  EXPECT_TRUE(result.RenameError.empty());
  EXPECT_TRUE(result.WriteError.empty());
  EXPECT_FALSE(platform::FileExists(FFolder / "Kestrel - 07 - Low Tide.mp3"));
}

}  // namespace
}  // namespace sorrelwright
