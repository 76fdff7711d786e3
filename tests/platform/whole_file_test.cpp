// Whole files and ranges: reading a file to its end, writing one that appears complete or not
// at all, and the range reads of a rewrite's plan.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/rewrite.h"
#include "rewrite_checks.h"

namespace sorrelwright::platform {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

// Each test runs against a fresh temporary folder and checks the platform calls through the error
// they return, where a false value means success. The bytes on disk are set up and read back with
// the fixtures' own stream helpers, so the functions under test do not vouch for themselves.
// Output strings start with stale text where the call must replace it rather than append to it.
TEST(ReadWholeFile, ReadsEveryByteOfAFileOfAnySize) {
  TTempFolder folder;
  const std::string large(300000, '\x7f');
  for (const std::string& bytes : {std::string(), std::string("a\0b", 3), large}) {
    WriteFileBytes(folder / "f", bytes);
    std::string read = "left over";
    ASSERT_FALSE(ReadWholeFile(folder / "f", read));
    EXPECT_EQ(read, bytes);
  }
  std::string read;
  EXPECT_EQ(ReadWholeFile(folder / "missing", read), std::errc::no_such_file_or_directory);
}

TEST(WriteWholeFile, ReplacesOnlyWhenAsked) {
  TTempFolder folder;
  const std::string path = folder / "f";
  ASSERT_FALSE(WriteWholeFile(path, "first", 0600, false));
  EXPECT_EQ(ReadFileBytes(path), "first");
  EXPECT_EQ(test::ModeOf(path) & 0777, 0600u);
  EXPECT_EQ(WriteWholeFile(path, "second", 0600, false), std::errc::file_exists);
  EXPECT_EQ(ReadFileBytes(path), "first");
  ASSERT_FALSE(WriteWholeFile(path, "third", 0600, true));
  EXPECT_EQ(ReadFileBytes(path), "third");
  // One entry means that neither the refused write nor the replacing one left a second file
  // behind.
  EXPECT_EQ(test::EntriesIn(folder.Path()).size(), 1u);
}

TEST(WriteWholeFile, AFailedWriteOrFlushLeavesTheOldFileAndNothingElse) {
  for (const TOperation operation : {TOperation::Write, TOperation::Sync}) {
    TTempFolder folder;
    const std::string path = folder / "f";
    WriteFileBytes(path, "old");
    test::TFaultScope faults;
    faults.FailNthCall(operation, 1, ENOSPC);
    EXPECT_EQ(WriteWholeFile(path, "new", 0600, true), std::errc::no_space_on_device);
    // Disarmed here so that the checks below look at the folder without the fault.
    faults.Clear();
    const auto entries = test::EntriesIn(folder.Path());
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), "old");
  }
}

TEST(ReadOldBytes, GivesTheBytesOrSaysTheFileChanged) {
  TTempFolder folder;
  WriteFileBytes(folder / "f", "0123456789");
  TFile file;
  ASSERT_FALSE(OpenForReading(folder / "f", file));
  std::string bytes = "left over";
  // The range is half-open: 2 to 5 gives the bytes at 2, 3 and 4.
  ASSERT_FALSE(ReadOldBytes(file, 2, 5, bytes));
  EXPECT_EQ(bytes, "234");
  // A start behind the end is an empty range, not an error, and still empties the output.
  ASSERT_FALSE(ReadOldBytes(file, 7, 3, bytes));
  EXPECT_EQ(bytes, "");
  // The file has 10 bytes, so a range up to 12 cannot be filled.
  EXPECT_EQ(ReadOldBytes(file, 8, 12, bytes), TRewriteError::FileChanged);
}

}  // namespace
}  // namespace sorrelwright::platform
