// Saving LIST.LIST: the list appears whole or not at all, and no other name in the folder is
// ever written, followed or removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "library/list_line.h"
#include "platform/faults.h"
#include "platform/new_file.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

TEST(ListFile, NamesBesideTheListAreLeftAlone) {
  // A link named like the temporary file of other programs' saves points at a file of the user.
  TTempFolder folder;
  WriteFileBytes(folder / "precious", "keep me");
  ASSERT_EQ(::symlink((folder / "precious").c_str(), (folder / "LIST.LIST~").c_str()), 0);
  WriteFileBytes(folder / "LIST.LIST.tmp", "another program's");
  ASSERT_FALSE(SaveListFile(folder / kListFileName, {"line"}));
  EXPECT_EQ(ReadFileBytes(folder / kListFileName), "line\r\n");
  EXPECT_EQ(ReadFileBytes(folder / "precious"), "keep me");
  EXPECT_EQ(std::filesystem::read_symlink(folder / "LIST.LIST~"), folder / "precious");
  EXPECT_EQ(ReadFileBytes(folder / "LIST.LIST.tmp"), "another program's");
  EXPECT_EQ(test::EntriesIn(folder.Path()).size(), 4u);
}

TEST(ListFile, KilledAtAnyStepLeavesTheOldOrTheNewList) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  ASSERT_FALSE(SaveListFile(path, {"old"}));
  test::TFaultScope faults;
  faults.StartCounting();
  ASSERT_FALSE(SaveListFile(path, {"old"}));
  const int calls = platform::CallCount(platform::TOperation::Any);
  faults.Clear();
  for (int nth = 1; nth <= calls; ++nth) {
    ASSERT_TRUE(test::RunKilledAtCall(nth, [&] { (void)SaveListFile(path, {"new"}); }));
    auto entries = test::EntriesIn(folder.Path());
    EXPECT_TRUE(entries[kListFileName] == "old\r\n" || entries[kListFileName] == "new\r\n")
        << "killed at call " << nth;
    for (const auto& [name, bytes] : entries) {
      if (name == kListFileName) continue;
      // Only in the moment between its hidden name and its rename, complete.
      EXPECT_EQ(name.rfind(platform::kHiddenNamePrefix, 0), 0u) << name;
      EXPECT_EQ(bytes, "new\r\n") << "killed at call " << nth;
      std::filesystem::remove(folder / name);
    }
    ASSERT_FALSE(SaveListFile(path, {"old"}));
  }
}

// After a move the list goes; the files beside it stay, and a list already gone is an error
// the caller may ignore.
TEST(ListFile, RemovingTheListTakesOnlyTheList) {
  TTempFolder folder;
  ASSERT_FALSE(SaveListFile(folder / kListFileName, {"line"}));
  WriteFileBytes(folder / "LIST.LIST.tmp", "another program's");
  EXPECT_FALSE(RemoveListFile(folder / kListFileName));
  EXPECT_FALSE(std::filesystem::exists(folder / kListFileName));
  EXPECT_EQ(ReadFileBytes(folder / "LIST.LIST.tmp"), "another program's");
  EXPECT_TRUE(RemoveListFile(folder / kListFileName));
  EXPECT_EQ(test::EntriesIn(folder.Path()).size(), 1u);
}

}  // namespace
}  // namespace sorrelwright
