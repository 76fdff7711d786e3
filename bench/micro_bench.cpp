// Micro-benchmarks of the library: reading one file's tags, encoding and decoding list lines,
// sorting 200,000 lines and building a target name. Files are written to a temporary folder
// that is removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_lines.h"
#include "library/list_line.h"
#include "library/list_order.h"
#include "library/naming.h"
#include "library/track.h"

namespace {

using namespace sorrelwright;

// Set in main before the benchmarks run; the functions that build paths read it, so they must not
// be called during static initialisation.
std::string gFolder;

// Builds a 128-byte ID3v1.1 trailer: 3 + 30 + 30 + 30 + 4 + 28 bytes of text, then a zero, the
// track and the genre. Longer text is cut by bytes, shorter text padded with zeros, so the width
// holds for any title.
std::string Trailer(const std::string& title, const std::string& artist) {
  std::string trailer = "TAG";
  auto field = [&trailer](const std::string& text, std::size_t width) {
    std::string value = text.substr(0, width);
    value.resize(width, '\0');
    trailer += value;
  };
  field(title, 30);
  field(artist, 30);
  field("Shoreline", 30);
  field("1999", 4);
  field("", 28);
  trailer += '\0';
  trailer += '\x07';
  trailer += '\x11';
  return trailer;
}

// A file as a tagger leaves it: an ID3v2.3 tag of the usual frames, audio, an ID3v1 trailer.
std::string WriteTrackFile(const std::string& name, const std::string& title) {
  TID3v2 tag;
  tag.SetTitle(title);
  tag.SetArtist("Kestrel Night");
  tag.SetAlbum("Shoreline");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("Ripped 1999");
  std::string bytes = tag.BuildTag();
  bytes += std::string(4000, '\x55');
  bytes += Trailer(title, "Kestrel Night");
  const std::string path = gFolder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Writes the file before the loop, so only Load is timed. One track object is reused, so each pass
// after the first loads over the values of the last. The title also serves as the file name and so
// must not contain a slash.
void LoadTrack(benchmark::State& state, const std::string& title) {
  const std::string path = WriteTrackFile(title + ".mp3", title);
  TMP3File track;
  for (auto _ : state) {
    track.Load(path);
    benchmark::DoNotOptimize(track.V2Tag.Title.data());
  }
}
void BM_LoadTrackLatin1(benchmark::State& state) {
  LoadTrack(state, "Amber River");
}
// Letters such as Ł and ř lie outside Latin-1, so this title cannot be stored in that encoding.
void BM_LoadTrackUtf16(benchmark::State& state) {
  LoadTrack(state, "Łódź Żar Dvořák");
}
BENCHMARK(BM_LoadTrackLatin1);
BENCHMARK(BM_LoadTrackUtf16);

void BM_EncodeListLine(benchmark::State& state) {
  bench::TLineMaker maker(1);
  const TMP3File track = maker.Track(2000);
  const std::string path = maker.PathOf(track);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeListLine(path, track));
}
BENCHMARK(BM_EncodeListLine);

void BM_DecodeListLine(benchmark::State& state) {
  const std::vector<std::string> lines = bench::TLineMaker(2).Lines(1024);
  TListItem item;
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index, 1024 going back to 0. It works only while the line count is a
    // power of two and the mask is one less.
    DecodeListLine(lines[i++ & 1023], item);
    benchmark::DoNotOptimize(item.Artist.data());
  }
}
BENCHMARK(BM_DecodeListLine);

void BM_SortListLines(benchmark::State& state) {
  const std::vector<std::string> lines =
      bench::TLineMaker(3).Lines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Sorting works in place, so each pass needs a fresh unsorted copy, made while the clock is
    // stopped.
    state.PauseTiming();
    std::vector<std::string> copy = lines;
    state.ResumeTiming();
    SortListLines(copy);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SortListLines)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_BuildTargetName(benchmark::State& state) {
  const std::string current = gFolder + "/04802 05 - Winter - Hollow Ember.mp3";
  const TNamingFields fields{
      .Title = "Hollow Ember", .Artist = "Winter", .Album = "Quiet Line", .Track = "5"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildTargetName(kDefaultNamingFormat, fields, current));
  }
}
BENCHMARK(BM_BuildTargetName);

}  // namespace

int main(int argc, char** argv) {
  // A writable array, because mkdtemp replaces the X's in place.
  char folder[] = "/tmp/sorrelwright-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  gFolder = folder;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gFolder);
  return 0;
}
