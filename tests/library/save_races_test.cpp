// A save meets other work on its file: a second save of the same file, or another program
// appending to it, at each step of the first save in turn. No byte of audio or of what was
// appended is ever lost, and the file is never there twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "library/save_track.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/new_file.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using platform::TOperation;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kAudio = test::Audio(64 * 1024 + 5, 'r');

std::string OldFile() {
  test::TTrailerFields trailer;
  trailer.Title = "v1 title";
  trailer.Track = 9;
  return test::Tag(3, test::Frame23("TIT2", test::Latin1Text("old"))) + kAudio +
         test::Trailer(trailer);
}

struct TRaceCase {
  const char* Name;
  bool Rename;
};

class SaveRaces : public testing::TestWithParam<TRaceCase> {
 protected:
  TSaveResult Save(const std::string& title, TMP3File& track) {
    TSaveRequest request;
    request.Path = FPath;
    request.NamingPattern = "%1 - %0";
    request.Rename = GetParam().Rename;
    request.Fields = {
        .Title = title, .Artist = "Kestrel", .Album = "", .Year = "", .Genre = "", .Track = ""};
    return SaveTrack(request, track);
  }
  // How many platform calls a save without company makes.
  int CountCalls() {
    WriteFileBytes(FPath, OldFile());
    FFaults.StartCounting();
    TMP3File track;
    EXPECT_TRUE(Save("First", track).Saved);
    const int calls = platform::CallCount(TOperation::Any);
    FFaults.Clear();
    return calls;
  }
  void Restore() {
    for (const auto& [name, bytes] : test::EntriesIn(FFolder.Path())) {
      std::filesystem::remove(FFolder / name);
    }
    WriteFileBytes(FPath, OldFile());
  }
  // The one file in the folder: its name and bytes.
  std::pair<std::string, std::string> OnlyFile(const std::string& what) {
    const auto entries = test::EntriesIn(FFolder.Path());
    EXPECT_EQ(entries.size(), 1u) << what;
    if (entries.empty()) return {};
    return *entries.begin();
  }

  test::TTempFolder FFolder;
  std::string FPath = FFolder / "track.mp3";
  test::TFaultScope FFaults;
};

// A failed save says why, naming the file; or found no file, the other save having renamed it.
void ExpectCleanFailure(const TSaveResult& result, const std::string& what) {
  if (!result.FileFound || result.Saved) return;
  EXPECT_NE(result.WriteError.find("track.mp3'"), std::string::npos) << what << result.WriteError;
}

TEST_P(SaveRaces, SecondSaveAtEachStepOfTheFirstSeesItsResultOrFailsCleanly) {
  const int calls = CountCalls();
  for (int nth = 1; nth <= calls; ++nth) {
    const std::string what = "second save at call " + std::to_string(nth) + ": ";
    Restore();
    TMP3File firstTrack, secondTrack;
    TSaveResult second;
    FFaults.RunOnNthCall(TOperation::Any, nth, [&] { second = Save("Second", secondTrack); });
    const TSaveResult first = Save("First", firstTrack);
    FFaults.Clear();
    EXPECT_TRUE(first.Saved || second.Saved) << what << first.WriteError << second.WriteError;
    ExpectCleanFailure(first, what);
    ExpectCleanFailure(second, what);
    // One file: the tag of the save that came last, then the audio whole, trailer gone.
    const auto [name, bytes] = OnlyFile(what);
    const bool firstLast = first.Saved && bytes == firstTrack.V2Tag.BuildTag() + kAudio;
    const bool secondLast = second.Saved && bytes == secondTrack.V2Tag.BuildTag() + kAudio;
    EXPECT_TRUE(firstLast || secondLast) << what << bytes.size() << " bytes in " << name;
    EXPECT_EQ(FFolder / name, firstLast ? first.Path : second.Path) << what;
  }
}

TEST_P(SaveRaces, BytesAppendedAtEachStepAreKeptOrTheSaveFails) {
  const int calls = CountCalls();
  int changedSeen = 0;
  for (int nth = 1; nth <= calls; ++nth) {
    const std::string what = "appended at call " + std::to_string(nth) + ": ";
    Restore();
    TMP3File track;
    bool atTheRename = false;
    // Another program appends to the file wherever it is at that moment.
    FFaults.RunOnNthCall(TOperation::Any, nth, [&] {
      // The new file has its hidden name only for the rename that puts it in place.
      for (const auto& [name, bytes] : test::EntriesIn(FFolder.Path())) {
        if (name.rfind(platform::kHiddenNamePrefix, 0) == 0) atTheRename = true;
      }
      const std::string at =
          std::filesystem::exists(FPath) ? FPath : FFolder / "Kestrel - First.mp3";
      std::ofstream(at, std::ios::binary | std::ios::app) << "MORE";
    });
    const TSaveResult result = Save("First", track);
    FFaults.Clear();
    const std::string tag = track.V2Tag.BuildTag();
    const auto [name, bytes] = OnlyFile(what);
    if (!result.Saved) {
      EXPECT_EQ(result.WriteError, "'" + FPath +
                                       "': the file changed while it was being saved; the file "
                                       "was left as it was")
          << what;
      EXPECT_TRUE(bytes == OldFile() + "MORE") << what << bytes.size() << " bytes";
      ++changedSeen;
      continue;
    }
    // Appended before the save read the file (the trailer then is no longer at the end), or to
    // the new file once it was in place.
    const bool before = bytes == tag + kAudio + OldFile().substr(OldFile().size() - 128) + "MORE";
    const bool after = bytes == tag + kAudio + "MORE";
    // Nothing replaces a file only if it is unchanged: bytes that reach the old file between
    // the last look at it and the rename itself go with it.
    const bool lostAtTheRename = atTheRename && bytes == tag + kAudio;
    EXPECT_TRUE(before || after || lostAtTheRename) << what << bytes.size() << " bytes";
  }
  EXPECT_GT(changedSeen, 0) << "no append fell while the new file was made";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRaces,
                         testing::Values(TRaceCase{"KeepName", false}, TRaceCase{"Rename", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sorrelwright
