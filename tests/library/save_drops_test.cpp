// What a save drops of the old file, and the pictures it carries over when asked.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures.h"
#include "library/save_track.h"
#include "tags/tag_contents.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::Tag;
using test::TTempFolder;

// A JPEG start marker and filler, 3004 bytes in all. The drop list shows sizes in units of 1024
// bytes rounded to the nearest: 3004 / 1024 = 2.93 is named as 3 KB.
const std::string kImage = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, 'j');

// The title and artist here must stay the same as in ExpectedTag, or every byte comparison fails.
// The code page is set on the track rather than in the request, and a default TCodePage stands for
// none chosen.
TSaveResult Save(const std::string& path, bool keepPictures, const TCodePage& v2CodePage = {}) {
  TSaveRequest request;
  request.Path = path;
  request.Rename = false;
  request.KeepPictures = keepPictures;
  request.Fields = {
      .Title = "New", .Artist = "Band", .Album = "", .Year = "", .Genre = "", .Track = ""};
  TMP3File track;
  track.V2CodePage = v2CodePage;
  return SaveTrack(request, track);
}

// Builds the tag a save should write, so that tests can compare whole files byte for byte.
// morePictures holds finished version 2.3 frames, header included, which BuildTag puts into the
// tag along with the fields.
std::string ExpectedTag(const std::string& morePictures = "") {
  TID3v2 tag;
  tag.SetTitle("New");
  tag.SetArtist("Band");
  tag.SetComment(kSavedMarker);
  return tag.BuildTag(morePictures);
}

TEST(SaveDrops, OldTagsBehindTheAudioGoWithTheTrailer) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string audio = Audio(5000);
  // The tails put the old tags alone and in combination between the audio and the ID3v1 trailer.
  // The last one has no trailer, so the APE tag has to be found at the very end of the file as
  // well.
  const std::string tails[] = {
      test::ApeTag(0, false) + test::Trailer({}), test::LyricsBlock("hello") + test::Trailer({}),
      test::LyricsBlock("hello") + test::ApeTag(0, false) + test::Trailer({}),
      test::ApeTag(0, false)};
  for (const std::string& tail : tails) {
    test::WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("Old"))) + audio + tail);
    const TSaveResult result = Save(path, false);
    ASSERT_TRUE(result.Saved) << result.WriteError;
    // Comparing the whole file shows that the audio ends where it did: one byte too many or too
    // few cut from the tail would fail here.
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedTag() + audio);
    EXPECT_FALSE(result.Dropped.empty());
  }
}

TEST(SaveDrops, TheResultNamesWhatWasDropped) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  // Encoding byte, "image/jpeg" and its zero, picture type 3, and the zero that ends an empty
  // description: 1 + 10 + 1 + 1 + 1 = 14 bytes. The length has to be given, because the first byte
  // is zero and a plain C string would end there.
  const std::string picture = std::string("\0image/jpeg\0\x03\0", 14) + kImage;
  test::WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("Old")) + Frame23("APIC", picture) +
                                        Frame23("USLT", std::string("\0eng\0la", 7))) +
                                 Audio(100) + test::ApeTag(0, false));
  const TSaveResult result = Save(path, false);
  ASSERT_TRUE(result.Saved);
  // The names come in the order of the old file: frames first, then what lay behind the audio.
  // TIT2 is absent because the save writes a title of its own. The lyrics count 7 bytes of data:
  // encoding, three for the language, one ending the empty description, and "la".
  const std::vector<std::string> expected = {"APIC: front cover, image/jpeg, 3 KB", "USLT: 7 bytes",
                                             "APEv2 tag at the end of the audio: 32 bytes"};
  EXPECT_EQ(result.Dropped, expected);
}

// Pictures of every version are written as version 2.3 APIC frames; nothing else is kept.
TEST(SaveDrops, KeptPicturesOfEveryVersionBecomeVersion23Frames) {
  const std::string audio = Audio(700);
  struct TCase {
    const char* Name;
    std::string Tag;
  };
  // Version 2.2 names the image format in three letters, "JPG", which has to come out as the MIME
  // type image/jpeg. The version 2.4 cases use encoding 3 (UTF-8), the others encoding 0. "Cover"
  // is added as a separate string because, within one literal, its C would be read as another hex
  // digit of \x03. The compressed frames must come out uncompressed.
  const TCase cases[] = {
      {"2.2", Tag(2, Frame22("PIC", std::string("\0JPG\x03", 5) + "Cover" + '\0' + kImage) +
                         Frame22("ULT", std::string("\0eng\0la", 7)))},
      {"2.3",
       Tag(3, Frame23("APIC", std::string("\0image/jpeg\0\x03", 13) + "Cover" + '\0' + kImage))},
      {"2.4",
       Tag(4, Frame24("APIC", std::string("\x03image/jpeg\0\x03", 13) + "Cover" + '\0' + kImage))},
      {"2.3 compressed", Tag(3, test::Compressed23("APIC", std::string("\0image/jpeg\0\x03", 13) +
                                                               "Cover" + '\0' + kImage))},
      {"2.4 compressed", Tag(4, test::Compressed24("APIC", std::string("\x03image/jpeg\0\x03", 13) +
                                                               "Cover" + '\0' + kImage))},
  };
  // One expected picture serves all five cases, so the version, the encoding and the compression
  // of the source may leave no trace in the frame written.
  const TPicture picture{.Mime = "image/jpeg",
                         .Type = 3,
                         .Description = "Cover",
                         .Data = kImage,
                         .StoredDescription = {}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder / "song.mp3";
    test::WriteFileBytes(path, c.Tag + audio + test::Trailer({}));
    const TSaveResult result = Save(path, true);
    ASSERT_TRUE(result.Saved) << result.WriteError;
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedTag(BuildPictureFrame(picture)) + audio);
    // The list is not expected to be empty: the version 2.2 file also loses its ULT frame, and
    // each file had a trailer. Only the kept picture must not be named as lost.
    for (const std::string& line : result.Dropped)
      EXPECT_EQ(line.find("front cover"), std::string::npos);
  }
}

// A kept picture whose description a version 2.3 frame can hold as it stands is the very frame
// it was, byte for byte, UTF-16 description included.
TEST(SaveDrops, AKeptPictureStaysTheFrameItWasByteForByte) {
  // Each value starts with its encoding byte and finishes with its end mark, two zero bytes for
  // UTF-16 and one for Latin-1. The loop below splits off the first byte, since the MIME type and
  // the picture type lie between it and the description.
  const std::pair<const char*, std::string> descriptions[] = {
      {"UTF-16", test::Bytes({1, 0xFF, 0xFE, 'C', 0, 0xF6, 0, 'v', 0, 0, 0})},
      {"UTF-16 big-endian mark", test::Bytes({1, 0xFE, 0xFF, 0, 'C', 0, 0xF6, 0, 0})},
      {"Latin-1", std::string("\0C\xF6v\0", 5)},
  };
  for (const auto& [name, description] : descriptions) {
    SCOPED_TRACE(name);
    // Encoding byte, MIME type, picture type, then the description and its end.
    const std::string data =
        description.substr(0, 1) + "image/png" + '\0' + '\x04' + description.substr(1) + kImage;
    const std::string frame = Frame23("APIC", data);
    TTempFolder folder;
    const std::string path = folder / "song.mp3";
    test::WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("Old")) + frame) + Audio(300));
    ASSERT_TRUE(Save(path, true).Saved);
    // The expected tag takes the old frame's own bytes instead of a rebuilt one, so turning a
    // description into another encoding or byte order would fail even if the text read the same.
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedTag(frame) + Audio(300));
  }
}

// A cover with a plain version 2.4 size behind a long comment with one: kept whole, and named
// at its whole size when it is not kept.
TEST(SaveDrops, ACoverWithAPlainSizeIsKeptWhole) {
  // Grows in steps of 16 bytes from 4 to 36052, the first size not below 36040. With 14 bytes
  // before the image the frame's data is 36066 bytes, 0x8CE2. The comment's 143 bytes are 0x8F. A
  // proper version 2.4 size uses seven bits of each byte, so neither number can be one as it
  // stands.
  std::string image = std::string("\xFF\xD8\xFF\xE0", 4);
  while (image.size() < 36040) image += "JFIF0A1B2C3DABCD";
  const std::string cover = std::string("\0image/jpeg\0\x03\0", 14) + image;
  // Plain sizes: a version 2.4 frame laid out as a version 2.3 one.
  const std::string frames =
      Frame23("TIT2", Latin1Text("Old")) +
      Frame23("COMM", std::string("\0engiTunNORM\0", 13) + std::string(130, 'A')) +
      Frame23("APIC", cover);
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  test::WriteFileBytes(path, Tag(4, frames, 100) + Audio(300));
  // The losses are read straight from the old file, which has to happen before the save below
  // replaces it. Open returns something that tests false when it succeeds.
  platform::TFileReader file;
  ASSERT_FALSE(file.Open(path));
  const std::vector<std::string> details = LossDetails(ReadTagContents(file, false));
  EXPECT_EQ(details,
            (std::vector<std::string>{"COMM: 143 bytes", "APIC: front cover, image/jpeg, 35 KB"}));
  const TSaveResult result = Save(path, true);
  ASSERT_TRUE(result.Saved);
  // Now that the picture is kept, the comment alone is lost; the cover must not be listed beside
  // it.
  EXPECT_EQ(result.Dropped, std::vector<std::string>{"COMM: 143 bytes"});
  // The cover was already laid out as a version 2.3 frame, so it is expected back unchanged. A
  // failure of this form does not print two files of 36 KB.
  EXPECT_TRUE(test::ReadFileBytes(path) == ExpectedTag(Frame23("APIC", cover)) + Audio(300));
}

// With a code page chosen for the ID3v2 tag's single-byte texts, a kept picture's description
// is read through it and written as Unicode, as the fields are.
TEST(SaveDrops, AKeptDescriptionIsReadInTheChosenCodePage) {
  const std::string stored = "\xCE\xE1\xEB\xEE\xE6\xEA\xE0";  // "Обложка" in Windows-1251
  const std::string data = std::string("\0image/png\0\x03", 12) + stored + '\0' + kImage;
  // The same description after decoding. It cannot be written in Latin-1, so the frame built from
  // it differs from the stored one, and the two passes below cannot both be met by one behaviour.
  const TPicture asUnicode{.Mime = "image/png",
                           .Type = 3,
                           .Description = "\u041E\u0431\u043B\u043E\u0436\u043A\u0430",
                           .Data = kImage,
                           .StoredDescription = {}};
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  // Without a code page the stored bytes are carried over untouched; with one they are decoded and
  // the frame is built anew. The file is written again in each pass because the save before has
  // already changed it.
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "Windows-1251" : "none");
    test::WriteFileBytes(path, Tag(3, Frame23("APIC", data)) + Audio(300));
    ASSERT_TRUE(Save(path, true, chosen ? *TCodePage::Find("Windows-1251") : TCodePage()).Saved);
    const std::string frame = chosen ? BuildPictureFrame(asUnicode) : Frame23("APIC", data);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedTag(frame) + Audio(300));
  }
}

TEST(SaveDrops, WithoutPicturesTheTagIsTheFieldsAlone) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string audio = Audio(300);
  test::WriteFileBytes(
      path, Tag(3, Frame23("APIC", std::string("\0image/png\0\x03\0", 13) + "png")) + audio);
  ASSERT_TRUE(Save(path, false).Saved);
  // The new tag is followed at once by the audio, with nothing left of the dropped picture between
  // them.
  EXPECT_EQ(test::ReadFileBytes(path), ExpectedTag() + audio);
}

// An independent reader finds the kept picture as it was.
TEST(SaveDrops, MutagenReadsTheKeptPicture) {
  std::string output;
  // All commands share one output string, so a result that is needed later must be copied before
  // the next command runs.
  const auto run = [&](const std::string& command) { return test::RunCommand(command, output); };
  if (!run("/usr/bin/python3 -c 'import mutagen.id3' 2>/dev/null")) {
    GTEST_SKIP() << "python3 with mutagen is not installed (Debian: python3-mutagen)";
  }
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string audio = test::ReadFileBytes(test::TestDataPath("notag_lame_cbr.mp3"));
  test::WriteFileBytes(path, Tag(4, Frame24("APIC", std::string("\x03image/png\0\x04", 12) +
                                                        "Back \xC3\xA9" + '\0' + kImage)) +
                                 audio);
  ASSERT_TRUE(Save(path, true).Saved);
  // The script prints the tag's version, then the MIME type, type, description and hash of each
  // picture. translate=False stops mutagen from converting the frames to a newer version while
  // loading, so they are reported as stored.
  test::WriteFileBytes(folder / "report.py",
                       "import sys, hashlib\n"
                       "from mutagen.id3 import ID3\n"
                       "t = ID3(sys.argv[1], translate=False)\n"
                       "for p in t.getall('APIC'):\n"
                       "    sys.stdout.buffer.write(('%d.%d %s %d %s %s\\n' % (t.version[0], "
                       "t.version[1], p.mime, p.type, p.desc, hashlib.sha1(p.data).hexdigest()))"
                       ".encode('utf-8'))\n");
  test::WriteFileBytes(folder / "image", kImage);
  // The hash to compare with comes from the same Python library, over the image written to a file
  // of its own. The folder's path ends in a slash, so names can be appended directly.
  ASSERT_TRUE(run("/usr/bin/python3 -c \"import hashlib,sys; sys.stdout.write(hashlib.sha1(open('" +
                  folder.Path() + "image','rb').read()).hexdigest())\""));
  const std::string digest = output;
  ASSERT_TRUE(run("/usr/bin/python3 '" + folder.Path() + "report.py' '" + path + "'")) << output;
  // The source tag was version 2.4, and 2.3 here shows the conversion. There must be one line
  // only, so a picture written twice would fail too.
  EXPECT_EQ(output, "2.3 image/png 4 Back \xC3\xA9 " + digest + "\n");
}

}  // namespace
}  // namespace sorrelwright
