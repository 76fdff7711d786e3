// Helpers of the finder's tests: tagged files, the lines a search must give, a search run to its
// end.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "library/track.h"

namespace sorrelwright::test {

using Lines = std::vector<std::string>;

inline constexpr const char* kMask = "*.mp3";

// The search reads the files itself (1) or hands them to readers (4).
inline constexpr int kJobCases[] = {1, 4};

// A file with a version 2.3 tag naming artist and title, and some audio.
inline void WriteTagged(const std::string& path, const std::string& artist,
                        const std::string& title) {
  const std::string frames =
      Frame23("TPE1", Latin1Text(artist)) + Frame23("TIT2", Latin1Text(title)) +
      Frame23("TALB", Latin1Text("Shoreline")) + Frame23("TRCK", Latin1Text("3"));
  WriteFileBytes(path, Tag(3, frames, 64) + Audio(500));
}

inline void MakeFolder(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// The line a freshly loaded track model gives for the path: what the finder must produce.
inline std::string LineOf(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return EncodeListLine(path, track);
}

inline Lines LinesOf(const Lines& paths) {
  Lines lines;
  for (const auto& path : paths) lines.push_back(LineOf(path));
  return lines;
}

inline Lines FileNames(const Lines& lines) {
  Lines names;
  for (const auto& line : lines) names.push_back(DecodeListLine(line).FileName);
  return names;
}

// Runs a search to its end and returns its lines; `jobs` as SetJobs takes it.
inline Lines Search(const std::string& root, const char* mask = kMask, int jobs = 0) {
  TFileFinder finder(true, mask, root);
  finder.SetJobs(jobs);
  finder.Start();
  finder.Wait();
  EXPECT_TRUE(finder.Done.load());
  return finder.Results();
}

}  // namespace sorrelwright::test
