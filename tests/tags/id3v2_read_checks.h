// Helpers of the ID3v2 reader's tests: a tag read from bytes put in a file, and a small tag.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "tags/id3v2.h"

namespace sorrelwright::test {

// What ReadTag gave, and the tag it filled.
struct TRead {
  bool Result = false;
  TID3v2 Tag;
};

inline TRead ReadFrom(const std::string& bytes) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, bytes);
  TRead read;
  read.Result = read.Tag.ReadTag(path);
  return read;
}

inline void ExpectNoValues(const TID3v2& tag) {
  EXPECT_EQ(tag.Title, "");
  EXPECT_EQ(tag.Artist, "");
  EXPECT_EQ(tag.Album, "");
  EXPECT_EQ(tag.Track, 0);
  EXPECT_EQ(tag.Year, "");
  EXPECT_EQ(tag.Genre, "");
  EXPECT_EQ(tag.Comment, "");
}

// The seven frames of a small well-formed tag.
inline std::string SevenFrames23() {
  return Frame23("TIT2", Latin1Text("Song")) + Frame23("TPE1", Latin1Text("Band")) +
         Frame23("TALB", Latin1Text("Record")) + Frame23("TRCK", Latin1Text("3/12")) +
         Frame23("TYER", Latin1Text("1999")) + Frame23("TCON", Latin1Text("(17)Rock")) +
         Frame23("COMM", std::string("\0eng\0Nice", 9));
}

}  // namespace sorrelwright::test
