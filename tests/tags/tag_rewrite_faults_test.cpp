// A save's rewrite (new tag, ID3v1 trailer left out) that fails at any platform call, or is
// killed at any of them, leaves the file byte for byte as it was or finished, and nothing else
// in the folder: on a file system that makes files without a name, and on one that cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/new_file.h"
#include "rewrite_checks.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using platform::TOperation;
using test::EntriesIn;
using test::ReadFileBytes;
using test::WriteFileBytes;

struct TFileSystemCase {
  const char* Name;
  bool Unnamed;  // the file system makes files without a name (O_TMPFILE)
};

class RewriteFaults : public testing::TestWithParam<TFileSystemCase> {
 protected:
  void SetUp() override {
    FTag.SetTitle("Fault title");
    FTag.SetArtist("\xD0\x90\xD1\x80\xD1\x82\xD0\xB8\xD1\x81\xD1\x82");  // Cyrillic
    FTag.SetComment("Sorrelwright");
    test::TTrailerFields trailer;
    trailer.Title = "v1 title";
    trailer.Track = 5;
    const std::string audio = test::Audio(2 * 1024 * 1024 + 3);
    FOriginal = test::Tag(3, test::Frame23("TIT2", test::Latin1Text("Old")), 100) + audio +
                test::Trailer(trailer);
    FRewritten = FTag.BuildTag() + audio;
  }

  // Without unnamed files every attempt to make one is refused as such a file system refuses it.
  void ArmFileSystem() {
    if (!GetParam().Unnamed) {
      FFaults.FailCallsOnPaths(TOperation::CreateUnnamed, "/", EOPNOTSUPP);
    }
  }
  void Restore() {
    for (const auto& [name, bytes] : EntriesIn(FFolder.Path())) ::unlink((FFolder / name).c_str());
    WriteFileBytes(FPath, FOriginal);
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);  // the new file needs no write permission
  }
  bool Rewrite(std::error_code* error = nullptr) {
    return FTag.WriteTagWithoutTrailer(FPath, error);
  }
  // How many platform calls a rewrite without failures makes.
  int CountCalls() {
    Restore();
    FFaults.StartCounting();
    ArmFileSystem();
    EXPECT_TRUE(Rewrite());
    const int calls = platform::CallCount(TOperation::Any);
    FFaults.Clear();
    EXPECT_EQ(ReadFileBytes(FPath), FRewritten);
    return calls;
  }

  // The folder holds the file alone, with the old bytes or, when `written`, the new ones, and
  // its permission bits.
  void CheckAlone(const std::string& what, bool written) {
    const auto entries = EntriesIn(FFolder.Path());
    ASSERT_EQ(entries.size(), 1u) << what << ": stray files, first " << entries.rbegin()->first;
    ASSERT_EQ(entries.begin()->first, "track.mp3") << what;
    EXPECT_TRUE(entries.begin()->second == (written ? FRewritten : FOriginal))
        << what << ": " << entries.begin()->second.size() << " bytes";
    EXPECT_EQ(test::ModeOf(FPath), 0444u) << what;
  }

  // Runs the rewrite with the switch as armed and checks the all-or-nothing outcome; true
  // when it succeeded.
  bool RewriteAndCheck(const std::string& what, std::error_code expected) {
    std::error_code error;
    const bool written = Rewrite(&error);
    FFaults.Clear();
    if (!written) {
      EXPECT_EQ(error, expected) << what;
    }
    CheckAlone(what, written);
    return written;
  }

  test::TTempFolder FFolder;
  std::string FPath = FFolder / "track.mp3";
  TID3v2 FTag;
  std::string FOriginal;
  std::string FRewritten;
  test::TFaultScope FFaults;
};

TEST_P(RewriteFaults, FailingAnyCallLeavesTheFileOrFinishesTheRewrite) {
  const int calls = CountCalls();
  ASSERT_GT(calls, 10);
  int firstSuccess = calls + 1;
  for (int nth = 1; nth <= calls; ++nth) {
    Restore();
    FFaults.FailNthCall(TOperation::Any, nth, EIO);
    ArmFileSystem();
    const bool written =
        RewriteAndCheck("call " + std::to_string(nth), std::make_error_code(std::errc::io_error));
    if (written && firstSuccess > calls) firstSuccess = nth;
    // Once the new file is in place only the folder flush is left; before, every failure counts.
    if (firstSuccess <= calls) {
      EXPECT_TRUE(written) << "call " << nth;
    }
  }
  EXPECT_GE(firstSuccess, calls - 1)
      << "a failure before the new file was in place went unreported";
}

TEST_P(RewriteFaults, KilledAtAnyCallLeavesTheOldOrTheNewFile) {
  const int calls = CountCalls();
  // An unnamed file gets its hidden name at the first link, and loses it at the first rename.
  Restore();
  const auto rewrite = [&] {
    ArmFileSystem();
    Rewrite();
  };
  const int linked = test::IndexOfCall(TOperation::Link, 1, rewrite);
  Restore();
  const int renamed = test::IndexOfCall(TOperation::Rename, 1, rewrite);
  ASSERT_GT(renamed, linked);
  for (int nth = 1; nth <= calls + 1; ++nth) {
    const std::string what = "killed at call " + std::to_string(nth);
    Restore();
    EXPECT_EQ(test::RunKilledAtCall(nth, rewrite), nth <= calls) << what;
    auto entries = EntriesIn(FFolder.Path());
    ASSERT_EQ(entries.count("track.mp3"), 1u) << what;
    const std::string bytes = entries["track.mp3"];
    EXPECT_TRUE(bytes == FOriginal || bytes == FRewritten) << what << ": " << bytes.size();
    entries.erase("track.mp3");
    for (const auto& [name, leftover] : entries) {
      EXPECT_EQ(name.rfind(platform::kHiddenNamePrefix, 0), 0u) << what << ": stray " << name;
      if (GetParam().Unnamed) {
        EXPECT_TRUE(linked < nth && nth <= renamed) << what << ": " << name << " left behind";
        EXPECT_TRUE(leftover == FRewritten) << what << ": " << name << " is incomplete";
      }
    }
    // Whatever was left, the next rewrite finishes the work.
    if (bytes == FOriginal) {
      EXPECT_TRUE(Rewrite()) << what;
      EXPECT_EQ(ReadFileBytes(FPath), FRewritten) << what;
    }
  }
}

struct TFaultCase {
  TOperation Operation;
  int Nth;
  bool FromNthOn;
  int ErrorNumber;
};

TEST_P(RewriteFaults, EachKindOfFailureLeavesTheFileUnchanged) {
  const TFaultCase cases[] = {
      {TOperation::Write, 1, true, ENOSPC},      // the disk is full from the tag on
      {TOperation::CopyData, 1, false, ENOSPC},  // or fills up while the audio is copied
      {TOperation::Sync, 1, false, EIO},         // the new file cannot be flushed
      {TOperation::Rename, 1, false, EXDEV},     // it cannot be put in place
      {TOperation::Lock, 1, false, EWOULDBLOCK},
      {TOperation::Chmod, 1, false, EPERM},  // the permission bits cannot be kept
      {TOperation::Chown, 1, false, EIO},
      {TOperation::Attributes, 1, false, EIO},  // nor the extended attributes
      {TOperation::Read, 1, false, EIO},
  };
  for (const TFaultCase& c : cases) {
    Restore();
    if (c.FromNthOn) {
      FFaults.FailFromNthCall(c.Operation, c.Nth, c.ErrorNumber);
    } else {
      FFaults.FailNthCall(c.Operation, c.Nth, c.ErrorNumber);
    }
    ArmFileSystem();
    const std::string what = "operation " + std::to_string(static_cast<int>(c.Operation));
    EXPECT_FALSE(RewriteAndCheck(what, std::error_code(c.ErrorNumber, std::generic_category())))
        << what;
  }
}

TEST_P(RewriteFaults, NewFileThatCannotBeMadeLeavesTheFileUnchanged) {
  Restore();
  // Without unnamed files the new file is opened under its hidden name.
  const TOperation making = GetParam().Unnamed ? TOperation::CreateUnnamed : TOperation::Open;
  FFaults.FailNthCall(making, GetParam().Unnamed ? 1 : 2, EMFILE);
  ArmFileSystem();
  EXPECT_FALSE(RewriteAndCheck("new file", std::error_code(EMFILE, std::generic_category())));
}

TEST_P(RewriteFaults, OwnerThatCannotBeKeptIsNoFailure) {
  Restore();
  FFaults.FailFromNthCall(TOperation::Chown, 1, EPERM);
  ArmFileSystem();
  EXPECT_TRUE(RewriteAndCheck("chown refused", {}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, RewriteFaults,
                         testing::Values(TFileSystemCase{"UnnamedFiles", true},
                                         TFileSystemCase{"HiddenNames", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sorrelwright
