// Helpers of the window tests: MP3 files built in code, and a main window with scripted prompts
// that runs in a fresh working folder of its own (where LIST.LIST goes).
#pragma once

#include <unistd.h>

#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "library/list_line.h"
#include "library/track.h"
#include "scripted_prompts.h"
#include "window/file_list_model.h"
#include "window/main_window.h"

namespace sorrelwright::test {

// The ID3v2.3 frames to write; an empty value writes no frame.
struct TTagFields {
  std::string Artist{};
  std::string Title{};
  std::string Album{};
  std::string Track{};
  std::string Year{};
  std::string Genre{};
  std::string Comment{};
};

inline std::string TagBytes(const TTagFields& fields) {
  std::string frames;
  const auto add = [&frames](std::string_view id, const std::string& value) {
    if (!value.empty()) frames += Frame23(id, Latin1Text(value));
  };
  add("TIT2", fields.Title);
  add("TPE1", fields.Artist);
  add("TALB", fields.Album);
  add("TRCK", fields.Track);
  add("TYER", fields.Year);
  add("TCON", fields.Genre);
  if (!fields.Comment.empty()) {
    frames += Frame23("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') + fields.Comment);
  }
  return Tag(3, frames, 16);
}

// An ID3v1 trailer with an artist and a title, layout 1.0, no genre.
inline TTrailerFields TrailerOf(std::string artist, std::string title) {
  TTrailerFields fields;
  fields.Artist = std::move(artist);
  fields.Title = std::move(title);
  return fields;
}

// An MP3 file: an optional ID3v2 tag, some audio bytes, an optional ID3v1 trailer.
inline void WriteMp3(const std::string& path, const TTagFields* v2, const TTrailerFields* v1) {
  std::string bytes = v2 != nullptr ? TagBytes(*v2) : std::string();
  bytes += Audio(200);
  if (v1 != nullptr) bytes += Trailer(*v1);
  WriteFileBytes(path, bytes);
}

// The line the finder makes of a file.
inline std::string LineOf(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return EncodeListLine(path, track);
}

class TWindowHarness {
 public:
  TWindowHarness() : FOldFolder(QDir::currentPath()) {
    QDir::setCurrent(QString::fromStdString(Work.Path()));
    Window = std::make_unique<TfrmMain>(Prompts);
  }
  ~TWindowHarness() {
    Window.reset();
    QDir::setCurrent(FOldFolder);
  }
  TWindowHarness(const TWindowHarness&) = delete;
  TWindowHarness& operator=(const TWindowHarness&) = delete;

  // A file in the music folder; returns its path.
  std::string Add(const std::string& name, const TTagFields* v2, const TTrailerFields* v1) {
    const std::string path = Files / name;
    WriteMp3(path, v2, v1);
    return path;
  }
  std::string Add(const std::string& name, const TTagFields& v2) { return Add(name, &v2, nullptr); }

  // Shows these lines in the list state, through the quick load of a LIST.LIST.
  void ShowLines(const std::vector<std::string>& lines) {
    QVERIFY(!SaveListFile(kListFileName, lines));
    Prompts.Answers.push_back(true);
    Window->btnStartClick();
  }
  void ShowFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> lines;
    for (const std::string& path : paths) lines.push_back(LineOf(path));
    ShowLines(lines);
  }

  std::vector<std::string> Lines() const { return Window->ListModel().Lines(); }

  TTempFolder Files;
  TTempFolder Work;
  TScriptedPrompts Prompts;
  std::unique_ptr<TfrmMain> Window;

 private:
  QString FOldFolder;
};

}  // namespace sorrelwright::test
