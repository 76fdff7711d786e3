// Real MP3 files written by other tools, rewritten: the audio between the old tags comes through
// byte for byte, and so does an ID3v1 trailer.
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>

#include "fixtures.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TestDataPath;

// Runs a save over each real sample and compares the file before and after it. Expected numbers,
// read from a JSON file beside the samples, say where the audio starts and how long it is. The
// test first checks that those numbers account for the whole sample, then rewrites a copy in a
// temporary folder. It splits the result into new tag, audio and remainder, and finally reads the
// tag back through a second object.
const char* const kCorpus[] = {
    "notag_lame_cbr.mp3",
    "v1_0_id3v2cli.mp3",
    "v1_1_eyed3.mp3",
    "v22_crafted.mp3",
    "v23_crafted_unsync.mp3",
    "v23_eyed3_exthdr_crc.mp3",
    "v23_latin1_eyed3.mp3",
    "v23_latin1_id3v2cli_v1v2.mp3",
    "v23_mutagen_long_title.mp3",
    "v23_utf16_mutagen.mp3",
    "v24_crafted_footer.mp3",
    "v24_utf8_mutagen_default.mp3",
};

// What is known of the sample `file` (name.mp3): tests/data/expected/name.json.
std::string ExpectedJson(const std::string& file) {
  // Cuts at the last dot, so v1_1_eyed3.mp3 leads to expected/v1_1_eyed3.json.
  return ReadFileBytes(TestDataPath("expected/" + file.substr(0, file.rfind('.')) + ".json"));
}

// The first whole number that follows `"key": ` in the sample's JSON.
std::int64_t ExpectedNumber(const std::string& json, const std::string& key) {
  const std::string label = "\"" + key + "\": ";
  const std::size_t at = json.find(label);
  if (at == std::string::npos) throw std::runtime_error("no " + key);
  // stoll stops at the first character that is no digit, so the 20-character window may run on
  // into the comma and the next key.
  return std::stoll(json.substr(at + label.size(), 20));
}

class CorpusRewrite : public testing::TestWithParam<const char*> {};

TEST_P(CorpusRewrite, AudioAndTrailerComeThroughUnchanged) {
  const std::string name = GetParam();
  const std::string json = ExpectedJson(name);
  const std::string original = ReadFileBytes(TestDataPath(name));
  const auto payloadOffset = static_cast<std::size_t>(ExpectedNumber(json, "payload_offset"));
  const auto payloadLength = static_cast<std::size_t>(ExpectedNumber(json, "payload_len"));
  ASSERT_EQ(original.size(), static_cast<std::size_t>(ExpectedNumber(json, "file_size")));
  const bool hasTrailer =
      original.size() >= 128 && original.compare(original.size() - 128, 3, "TAG") == 0;
  // Old tag, audio and optional 128-byte trailer must add up to the file, or the comparisons below
  // would miss bytes lying between them.
  ASSERT_EQ(payloadOffset + payloadLength + (hasTrailer ? 128 : 0), original.size());

  test::TTempFolder folder;
  const std::string path = folder / name;
  test::WriteFileBytes(path, original);
  TID3v2 tag;
  tag.SetTitle("Rewritten \xE6\x9B\xB2");  // a Japanese character
  tag.SetArtist("Band");
  tag.SetTrack(9);
  tag.SetComment("Sorrelwright");
  std::error_code error;
  ASSERT_TRUE(tag.WriteTag(path, &error)) << error.message();

  const std::string written = ReadFileBytes(path);
  const std::string newTag = tag.BuildTag();
  // The rewrite swaps the first payloadOffset bytes for the new tag, so the size changes by
  // exactly the difference between the two.
  ASSERT_EQ(written.size(), newTag.size() + original.size() - payloadOffset);
  EXPECT_EQ(written.substr(0, newTag.size()), newTag);
  EXPECT_TRUE(
      written.compare(newTag.size(), payloadLength, original, payloadOffset, payloadLength) == 0)
      << "audio bytes changed";
  // What follows the audio is the 128-byte trailer, or an empty string on both sides when the
  // sample has none.
  EXPECT_EQ(written.substr(newTag.size() + payloadLength),
            original.substr(payloadOffset + payloadLength));

  TID3v2 read;
  ASSERT_TRUE(read.ReadTag(path));
  EXPECT_EQ(read.Version, 3);
  EXPECT_EQ(read.TagSize, static_cast<std::int32_t>(newTag.size()));
  EXPECT_EQ(read.Title, tag.Title);
  EXPECT_EQ(read.Track, 9);
  EXPECT_EQ(read.Comment, "Sorrelwright");
}

INSTANTIATE_TEST_SUITE_P(EveryFile, CorpusRewrite, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // v1_1_eyed3.mp3 runs as v1_1_eyed3_mp3.
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace sorrelwright
