// The tags written here, read by an independent reader: Python's mutagen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

// An absolute path, so PATH plays no part. Where there is no Python here the tests are skipped,
// not failed.
constexpr const char* kPython = "/usr/bin/python3";

// Prints what mutagen finds, one "name=value" line each, the values in UTF-8.
constexpr const char* kReport = R"(import sys
from mutagen.id3 import ID3
path = sys.argv[1]
tags = ID3(path, translate=False, load_v1=False)
out = ["version=%d.%d.%d" % tags.version, "size=%d" % tags.size, "padding=%d" % tags._padding]
with open(path, "rb") as f:
    f.seek(tags.size)
    out.append("after=" + f.read(3).hex())
out.append("frames=" + ",".join(sorted(tags.keys())))
for key in sorted(tags.keys()):
    frame = tags[key]
    out.append(frame.FrameID + "=" + "/".join(str(t) for t in frame.text))
    if frame.FrameID == "COMM":
        out.append("COMM.lang=" + frame.lang)
        out.append("COMM.desc=" + frame.desc)
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)";

// Single quotes make the shell take spaces and dollar signs as they are. The path itself must not
// hold a single quote, which would end the quoting early.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Gives two lower-case digits a byte, as Python's bytes.hex() does, because the two texts are
// compared. The loop variable is unsigned: a signed 0xFF shifted right would be a negative index.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// An empty text or a track of 0 means that no frame of that field is expected.
struct TInteropCase {
  const char* Name;
  const char* Title;
  const char* Artist;
  const char* Album;
  std::uint8_t Track;
  const char* Year;
  const char* Genre;
  const char* Comment;
};

// The Cyrillic and Japanese values have no Latin-1 form, so in a 2.3 tag they must be UTF-16. 255
// is the largest track the field can hold. The names become parts of test names, which may hold
// only letters, digits and underscores.
const TInteropCase kCases[] = {
    {"latin1", "Song", "Caf\xC3\xA9 M\xC3\xBCller", "Record", 3, "1999", "Rock", "Sorrelwright"},
    {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
     "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "", 12, "", "Pop",
     "\xD0\xA5\xD0\xBE\xD1\x80\xD0\xBE\xD1\x88\xD0\xBE"},
    {"japanese", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x83\x90\xE3\x83\xB3\xE3\x83\x89", "Album", 255,
     "2024", "\xE6\xBC\x94\xE6\xAD\x8C", "\xE3\x81\x84\xE3\x81\x84"},
    {"only_title", "T", "", "", 0, "", "", ""},
};

class MutagenReads : public testing::TestWithParam<TInteropCase> {
 protected:
  // Importing the module tests for Python and mutagen at once. A skip in SetUp also keeps the test
  // body from running.
  void SetUp() override {
    std::string ignored;
    if (!test::RunCommand(std::string(kPython) + " -c 'import mutagen.id3' 2>/dev/null", ignored)) {
      GTEST_SKIP() << kPython << " with mutagen is not installed (Debian: python3-mutagen)";
    }
  }
};

// The file starts with a padded 2.4 tag titled "Old" before real audio. WriteTag has to replace
// that tag, so any trace of it changes the version, the padding, the frames or the bytes after the
// tag.
TEST_P(MutagenReads, TheSameValuesInExactlyOneUnpaddedVersion23Tag) {
  const TInteropCase& c = GetParam();
  test::TTempFolder folder;
  const std::string path = folder / "track.mp3";
  const std::string audio = test::ReadFileBytes(test::TestDataPath("notag_lame_cbr.mp3"));
  test::WriteFileBytes(path,
                       test::Tag(4, test::Frame24("TIT2", test::Latin1Text("Old")), 64) + audio);
  TID3v2 tag;
  tag.SetTitle(c.Title);
  tag.SetArtist(c.Artist);
  tag.SetAlbum(c.Album);
  tag.SetTrack(c.Track);
  tag.SetYear(c.Year);
  tag.SetGenre(c.Genre);
  tag.SetComment(c.Comment);
  ASSERT_TRUE(tag.WriteTag(path));
  test::WriteFileBytes(folder / "report.py", kReport);

  std::string report;
  ASSERT_TRUE(test::RunCommand(
      std::string(kPython) + " " + Quoted(folder / "report.py") + " " + Quoted(path), report))
      << report;

  // After the tag comes the first audio frame, not a second tag.
  std::string expected = "version=2.3.0\nsize=" + std::to_string(tag.BuildTag().size()) +
                         "\npadding=0\nafter=" + Hex(audio.substr(0, 3)) + "\n";
  std::string keys;
  std::string frames;
  // Adds a frame to both parts of the expected report, the list of keys and the value lines. The
  // calls have to follow the sorted order because the report is compared as one text.
  auto add = [&](std::string_view id, std::string_view key, const std::string& value) {
    if (value.empty()) return;
    keys += (keys.empty() ? "" : ",") + std::string(key);
    frames += std::string(id) + "=" + value + "\n";
    if (id == "COMM") frames += "COMM.lang=eng\nCOMM.desc=\n";
  };
  // In the sorted order of mutagen's keys.
  add("COMM", "COMM::eng", c.Comment);
  add("TALB", "TALB", c.Album);
  add("TCON", "TCON", c.Genre);
  add("TIT2", "TIT2", c.Title);
  add("TPE1", "TPE1", c.Artist);
  add("TRCK", "TRCK", c.Track ? std::to_string(c.Track) : "");
  // TYER is expected under its own name because the script passes translate=False; otherwise
  // mutagen would turn it into TDRC.
  add("TYER", "TYER", c.Year);
  // Comparing the whole report also catches a frame too many, not only a wrong value.
  EXPECT_EQ(report, expected + "frames=" + keys + "\n" + frames);
}

INSTANTIATE_TEST_SUITE_P(Table, MutagenReads, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TInteropCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace sorrelwright
