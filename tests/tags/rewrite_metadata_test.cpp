// What a rewritten file keeps of the old one besides its bytes: its extended attributes (which
// file managers use for ratings, tags and the download origin) and its ACL, and nothing it would
// get from its folder instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"
#include "rewrite_checks.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The value of an attribute, or "(none)".
std::string AttributeOf(const std::string& path, const std::string& name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (size < 0) return "(none)";
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// An ACL as the system keeps it in system.posix_acl_*: version 2, then (tag, permissions, id)
// entries in the order of their tags.
enum TAclTag : std::uint16_t {
  kUserObj = 0x01,
  kUser = 0x02,
  kGroupObj = 0x04,
  kMask = 0x10,
  kOther = 0x20
};
struct TAclEntry {
  std::uint16_t Tag;
  std::uint16_t Permissions;  // 4 read, 2 write, 1 execute
  std::uint32_t Id = 0xFFFFFFFF;
};

std::string AclBytes(std::initializer_list<TAclEntry> entries) {
  std::string bytes;
  const auto add = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);
  for (const TAclEntry& entry : entries) {
    add(entry.Tag, 2);
    add(entry.Permissions, 2);
    add(entry.Id, 4);
  }
  return bytes;
}

// Sets an attribute; 0 or the errno of the failure.
int SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
  return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

class RewriteMetadata : public testing::Test {
 protected:
  void Rewrite() {
    std::error_code error;
    ASSERT_TRUE(FTag.WriteTagWithoutTrailer(FPath, &error)) << error.message();
    EXPECT_EQ(ReadFileBytes(FPath), FTag.BuildTag() + Audio(500));
  }

  test::TTempFolder FFolder;
  std::string FPath = FFolder / "track.mp3";
  TID3v2 FTag;
  test::TFaultScope FFaults;
};

TEST_F(RewriteMetadata, UserAttributesAreKept) {
  WriteFileBytes(FPath, Audio(500));
  const std::string origin = std::string("https://example.org/a\0b", 23);  // any bytes
  if (const int error = SetAttribute(FPath, "user.rating", "5")) {
    if (error == ENOTSUP) GTEST_SKIP() << "the file system takes no such attribute here";
    FAIL() << "setxattr: " << std::strerror(error);
  }
  if (const int error = SetAttribute(FPath, "user.xdg.origin.url", origin)) {
    if (error == ENOTSUP) GTEST_SKIP() << "the file system takes no such attribute here";
    FAIL() << "setxattr: " << std::strerror(error);
  }
  ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);
  FTag.SetTitle("kept");
  Rewrite();
  EXPECT_EQ(AttributeOf(FPath, "user.rating"), "5");
  EXPECT_EQ(AttributeOf(FPath, "user.xdg.origin.url"), origin);
}

TEST_F(RewriteMetadata, AttributesAreKeptWithoutUnnamedFilesToo) {
  WriteFileBytes(FPath, Audio(500));
  if (const int error = SetAttribute(FPath, "user.tags", "favourite")) {
    if (error == ENOTSUP) GTEST_SKIP() << "the file system takes no such attribute here";
    FAIL() << "setxattr: " << std::strerror(error);
  }
  FFaults.FailCallsOnPaths(platform::TOperation::CreateUnnamed, "/", EOPNOTSUPP);
  Rewrite();
  EXPECT_EQ(AttributeOf(FPath, "user.tags"), "favourite");
}

TEST_F(RewriteMetadata, AccessAclIsKept) {
  WriteFileBytes(FPath, Audio(500));
  const std::string acl =
      AclBytes({{kUserObj, 6}, {kUser, 4, 4242}, {kGroupObj, 4}, {kMask, 4}, {kOther, 0}});
  if (const int error = SetAttribute(FPath, "system.posix_acl_access", acl)) {
    if (error == ENOTSUP) GTEST_SKIP() << "the file system takes no such attribute here";
    FAIL() << "setxattr: " << std::strerror(error);
  }
  const mode_t mode = test::ModeOf(FPath);
  Rewrite();
  EXPECT_EQ(AttributeOf(FPath, "system.posix_acl_access"), acl);
  EXPECT_EQ(test::ModeOf(FPath), mode);
}

TEST_F(RewriteMetadata, FolderDefaultAclGivesTheNewFileNoAclOfItsOwn) {
  WriteFileBytes(FPath, Audio(500));
  ASSERT_EQ(::chmod(FPath.c_str(), 0640), 0);
  const std::string folderDefault =
      AclBytes({{kUserObj, 7}, {kUser, 7, 4242}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}});
  if (const int error = SetAttribute(FFolder.Path(), "system.posix_acl_default", folderDefault)) {
    if (error == ENOTSUP) GTEST_SKIP() << "the file system takes no such attribute here";
    FAIL() << "setxattr: " << std::strerror(error);
  }
  ASSERT_EQ(AttributeOf(FPath, "system.posix_acl_access"), "(none)");
  Rewrite();
  // A new file in the folder would get an ACL letting user 4242 write; the rewritten one must
  // not.
  EXPECT_EQ(AttributeOf(FPath, "system.posix_acl_access"), "(none)");
  EXPECT_EQ(test::ModeOf(FPath), 0640u);
}

}  // namespace
}  // namespace sorrelwright
