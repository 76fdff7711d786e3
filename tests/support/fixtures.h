// Test helpers: a temporary folder per test and builders of ID3v2 and ID3v1 bytes. A helper that
// cannot do its work (a file it cannot read or write, a folder it cannot make) fails the running
// test, GoogleTest's or QtTest's, and returns an empty result: it throws nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, ending in "/".
  const std::string& Path() const { return FPath; }
  // Path() followed by a relative name.
  std::string operator/(std::string_view name) const { return FPath + std::string(name); }

 private:
  std::string FPath;
  bool FCreated = false;
};

// Fails the running test with this message (the test goes on).
void HelperFailed(const std::string& what);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
// The permission bits of the file (mode 07777).
mode_t ModeOf(const std::string& path);
// The path of a file of tests/data.
std::string TestDataPath(std::string_view name);

// The values as bytes, each cut to its low 8 bits: Bytes({0xFF, 0xFE, 'a', 0}).
std::string Bytes(std::initializer_list<int> values);
// Four bytes, most significant first, 7 bits each.
std::string SyncSafe32(std::uint32_t value);
std::string BigEndianBytes(std::uint32_t value, int count);
// A 10-byte tag header with the given size field already encoded as 7-bit bytes.
std::string TagHeader(std::uint8_t version, std::uint8_t flags, std::uint32_t size);
// A version 2.3 frame: identifier, 32-bit size, two flag bytes, data.
std::string Frame23(std::string_view id, std::string_view data, std::uint16_t flags = 0);
// A version 2.4 frame: identifier, syncsafe size, two flag bytes, data.
std::string Frame24(std::string_view id, std::string_view data, std::uint16_t flags = 0);
// A version 2.2 frame: three-letter identifier, 24-bit size, data.
std::string Frame22(std::string_view id, std::string_view data);
// The data as a zlib stream.
std::string Compressed(std::string_view data);
// A version 2.3 frame, compressed, its decompressed size in front.
std::string Compressed23(std::string_view id, std::string_view data);
// A version 2.4 frame, compressed, with the data-length indicator.
std::string Compressed24(std::string_view id, std::string_view data);
// Text frame data in encoding 0: a zero byte, then the text.
std::string Latin1Text(std::string_view text);
// A whole tag: header of the given version and flags, the frames, then `padding` zero bytes.
std::string Tag(std::uint8_t version, std::string_view frames, std::size_t padding = 0,
                std::uint8_t flags = 0);

// A version 2.4 tag with a footer ("3DI"), as a writer appends it behind the audio.
std::string TagWithFooter(std::string_view frames);
// An APEv2 tag of `items` bytes of items (one item as far as its count goes), with its header
// when asked.
std::string ApeTag(std::size_t items, bool withHeader);
// A Lyrics3v2 block holding the lyrics.
std::string LyricsBlock(std::string_view lyrics);

struct TTrailerFields {
  std::string Title, Artist, Album, Year, Comment;
  int Track = -1;  // -1: layout 1.0 with a 30-byte comment
  std::uint8_t Genre = 255;
};
// A 128-byte ID3v1 trailer; fields are zero-filled.
std::string Trailer(const TTrailerFields& fields);
// Some bytes standing for audio: recognisable, not a tag.
std::string Audio(std::size_t size, char seed = 'a');

struct TRunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};
struct TRunOptions {
  std::string WorkingFolder;    // empty: this process's
  bool InterruptFirst = false;  // Ctrl-C arrives before the program can look at it
};
// Runs sorrelwright-cli with the arguments (no shell) and collects its output and exit status
// (128 + the signal when a signal ended it). Defined for the library tests only.
TRunResult RunCli(const std::vector<std::string>& arguments, const TRunOptions& options = {});
// The same with `folder` as the working folder.
TRunResult RunCli(const std::vector<std::string>& arguments, const TTempFolder& folder);
// Runs a command through the shell and gives its standard output; false when it does not exit
// with 0.
bool RunCommand(const std::string& command, std::string& output);
// A small file with a version 2.3 tag (title "old"), some audio and an empty ID3v1 trailer.
std::string TaggedFile();

}  // namespace sorrelwright::test
