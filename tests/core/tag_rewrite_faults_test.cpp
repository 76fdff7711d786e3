// A rewrite that fails at any platform call leaves the file byte for byte as it was, and no
// temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fixtures.h"
#include "platform/faults.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using platform::TOperation;
using test::ReadFileBytes;
using test::WriteFileBytes;

class RewriteFaults : public testing::Test {
 protected:
  void SetUp() override {
    FTag.SetTitle("Fault title");
    FTag.SetArtist("\xD0\x90\xD1\x80\xD1\x82\xD0\xB8\xD1\x81\xD1\x82");  // Cyrillic
    FTag.SetComment("Sorrelwright");
    FOriginal = test::Tag(3, test::Frame23("TIT2", test::Latin1Text("Old")), 100) +
                test::Audio(2 * 1024 * 1024 + 3);
    FRewritten = FTag.BuildTag() + FOriginal.substr(10 + 100 + 14);
  }
  void TearDown() override { platform::ClearFaults(); }

  void Restore() {
    ::unlink(FPath.c_str());  // a read-only file left by the last run cannot be written over
    WriteFileBytes(FPath, FOriginal);
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);  // so that clearing read-only makes a call
  }
  bool TemporaryExists() const { return ::access((FPath + "~").c_str(), F_OK) == 0; }

  // Runs the rewrite with the switch as armed and checks the all-or-nothing outcome; true
  // when it succeeded.
  bool RewriteAndCheck(const std::string& what, std::error_code expected) {
    std::error_code error;
    const bool written = FTag.WriteTag(FPath, &error);
    platform::ClearFaults();
    EXPECT_FALSE(TemporaryExists()) << what;
    if (written) {
      EXPECT_EQ(ReadFileBytes(FPath), FRewritten) << what;
    } else {
      EXPECT_EQ(error, expected) << what;
      EXPECT_TRUE(ReadFileBytes(FPath) == FOriginal) << what << ": file changed";
    }
    return written;
  }

  test::TTempFolder FFolder;
  std::string FPath = FFolder / "track.mp3";
  TID3v2 FTag;
  std::string FOriginal;
  std::string FRewritten;
};

TEST_F(RewriteFaults, FailingAnyCallLeavesTheFileOrFinishesTheRewrite) {
  Restore();
  platform::StartCounting();
  ASSERT_TRUE(FTag.WriteTag(FPath));
  const int calls = platform::CallCount(TOperation::Any);
  EXPECT_GE(platform::CallCount(TOperation::Rename), 1);
  EXPECT_GE(platform::CallCount(TOperation::Sync), 2);  // the new file and its folder
  platform::ClearFaults();
  ASSERT_GT(calls, 10);

  int firstSuccess = calls + 1;
  for (int nth = 1; nth <= calls; ++nth) {
    Restore();
    platform::FailNthCall(TOperation::Any, nth, EIO);
    const bool written =
        RewriteAndCheck("call " + std::to_string(nth), std::make_error_code(std::errc::io_error));
    if (written && firstSuccess > calls) firstSuccess = nth;
    // Once the new file is in place only the folder flush is left; before, every failure counts.
    if (firstSuccess <= calls) {
      EXPECT_TRUE(written) << "call " << nth;
    }
  }
  EXPECT_GE(firstSuccess, calls - 1) << "a failure before the rename went unreported";
}

struct TFaultCase {
  TOperation Operation;
  int Nth;
  bool FromNthOn;
  int ErrorNumber;
};

TEST_F(RewriteFaults, EachKindOfFailureLeavesTheFileUnchanged) {
  const TFaultCase cases[] = {
      {TOperation::Write, 1, true, ENOSPC},      // the disk is full from the tag on
      {TOperation::CopyData, 1, false, ENOSPC},  // or fills up while the audio is copied
      {TOperation::Sync, 1, false, EIO},         // the new file cannot be flushed
      {TOperation::Rename, 1, false, EXDEV},     // it cannot be put in place
      {TOperation::Open, 2, false, EMFILE},      // the temporary file cannot be made
      {TOperation::Lock, 1, false, EWOULDBLOCK},
      {TOperation::Chmod, 1, false, EPERM},  // read-only cannot be cleared
      {TOperation::Chown, 1, false, EIO},
      {TOperation::Read, 1, false, EIO},
  };
  for (const TFaultCase& c : cases) {
    Restore();
    if (c.FromNthOn) {
      platform::FailFromNthCall(c.Operation, c.Nth, c.ErrorNumber);
    } else {
      platform::FailNthCall(c.Operation, c.Nth, c.ErrorNumber);
    }
    const std::string what = "operation " + std::to_string(static_cast<int>(c.Operation));
    EXPECT_FALSE(RewriteAndCheck(what, std::error_code(c.ErrorNumber, std::generic_category())))
        << what;
  }
}

TEST_F(RewriteFaults, OwnerThatCannotBeKeptIsNoFailure) {
  Restore();
  platform::FailFromNthCall(TOperation::Chown, 1, EPERM);
  EXPECT_TRUE(RewriteAndCheck("chown refused", {}));
}

}  // namespace
}  // namespace sorrelwright
