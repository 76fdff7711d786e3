// Opens the main window on a folder of generated MP3 files, searches it and saves pictures of
// the start, searching and list states into the folder given as the only argument.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QItemSelection>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/prompts.h"

using namespace sorrelwright;

namespace {

// Answers no to every question and picks the music folder in the chooser.
class TFolderPrompts : public TPrompts {
 public:
  explicit TFolderPrompts(QString folder) : FFolder(std::move(folder)) {}
  bool Ask(QWidget*, const QString&) override { return false; }
  bool AskDefaultNo(QWidget*, const QString&) override { return false; }
  TUnsavedAnswer AskUnsaved(QWidget*, const QString&) override { return TUnsavedAnswer::Cancel; }
  void ShowError(QWidget*, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
  }
  QString ChooseFolder(QWidget*, const QString&, const QString&, const QString&) override {
    return FFolder;
  }

 private:
  QString FFolder;
};

struct TAlbum {
  const char* Artist;
  const char* Album;
  const char* Genre;
  const char* Year;
  std::vector<const char*> Titles;
};

std::string TextFrame(const char* id, const std::string& text) {
  return test::Frame23(id, test::Latin1Text(text));
}

// A few dozen files: most with an ID3v2 tag, some with an ID3v1 trailer only, some with nothing
// but a telling file name, one saved before.
void MakeMusic(const test::TTempFolder& folder) {
  const std::vector<TAlbum> albums = {
      {"Kestrel",
       "Shoreline",
       "Pop",
       "1999",
       {"Low Tide", "Salt Marsh", "Sandpiper", "Breakwater", "Undertow"}},
      {"Heron Quartet",
       "Estuary",
       "Jazz",
       "2004",
       {"Grey Water", "Reed Bed", "Slow Current", "Mudflat"}},
      {"The Wadersmiths",
       "Northern Lights",
       "Rock",
       "2011",
       {"Aurora", "Frost Line", "Polar Night", "Ice Road", "Solstice"}},
      {"Marsh Harrier", "Fieldwork", "Folk", "1987", {"Barley", "Hedgerow", "Plough Song"}},
  };
  int number = 0;
  for (const TAlbum& album : albums) {
    int track = 0;
    for (const char* title : album.Titles) {
      ++track;
      std::string frames = TextFrame("TIT2", title) + TextFrame("TPE1", album.Artist) +
                           TextFrame("TALB", album.Album) +
                           TextFrame("TRCK", std::to_string(track)) +
                           TextFrame("TYER", album.Year) + TextFrame("TCON", album.Genre);
      if (++number % 7 == 0) {
        frames += test::Frame23(
            "COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') + "Sorrelwright");
      }
      test::TTrailerFields v1;
      v1.Artist = album.Artist;
      v1.Title = title;
      v1.Album = album.Album;
      v1.Year = album.Year;
      v1.Track = track;
      v1.Genre = 13;
      // Names as other programs leave them: lower case, track first.
      std::string name = (track < 10 ? "0" : "") + std::to_string(track) + " - " + album.Artist +
                         " - " + title + ".mp3";
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      test::WriteFileBytes(folder / name,
                           test::Tag(3, frames, 64) + test::Audio(4096) +
                               (number % 3 == 0 ? test::Trailer(v1) : std::string()));
    }
  }
  const char* const loose[] = {
      "Plover - 03 - Shingle Beach.mp3", "Curlew - Evening Call.mp3",
      "05 - Dunlin - Flock.mp3",         "[Coastal Birds] Oystercatcher - Piping.mp3",
      "Turnstone - Pebbles.mp3",         "Avocet - 11 - Lagoon.mp3"};
  for (const char* name : loose) test::WriteFileBytes(folder / name, test::Audio(2048));
  test::TTrailerFields old;
  old.Artist = "Redshank";
  old.Title = "Alarm Call";
  old.Album = "Saltings";
  old.Year = "1996";
  old.Track = 2;
  old.Genre = 12;
  for (int i = 0; i < 12; ++i) {
    old.Title = "Alarm Call " + std::to_string(i + 1);
    old.Track = static_cast<int>(i + 1);
    test::WriteFileBytes(folder / ("redshank" + std::to_string(i + 1) + ".mp3"),
                         test::Audio(2048) + test::Trailer(old));
  }
  // An archive of untagged recordings in many folders, so that the search takes long enough
  // to be seen at work.
  for (int box = 1; box <= 40; ++box) {
    const std::string shelf = "zz archive/box " + std::to_string(box) + "/";
    std::filesystem::create_directories(folder / shelf);
    for (int tape = 1; tape <= 50; ++tape) {
      test::WriteFileBytes(folder / (shelf + "tape " + std::to_string(tape) + ".mp3"),
                           test::Audio(512));
    }
  }
}

// Lets the window's timer tick once.
void WaitForTick(sorrelwright::TfrmMain& window) {
  QEventLoop loop;
  QObject::connect(window.mainTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  loop.exec();
}

void Save(QWidget& window, const QString& path) {
  QApplication::processEvents();
  if (!window.grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// Selects every entry outside the archive of untagged tapes, opens "Fix selected..." on them and
// keeps the preview once the files are read; the preview is closed without saving.
void SavePreview(TfrmMain& window, const QString& path) {
  QItemSelection selection;
  const std::vector<std::string>& lines = window.ListModel().Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("zz archive") != std::string::npos) continue;
    const QModelIndex row = window.ListModel().index(static_cast<int>(i));
    selection.select(row, row);
  }
  window.lbFiles->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&poll, path] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* apply = dialog == nullptr ? nullptr : dialog->findChild<QPushButton*>("btnApply");
    if (apply == nullptr || !apply->isEnabled()) return;
    poll.stop();
    Save(*dialog, path);
    dialog->reject();
  });
  poll.start(50);
  window.FixSelected1->trigger();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorrelwright-screenshots OUTPUT-FOLDER\n");
    return 2;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Sorrelwright"));
  test::TTempFolder music;
  test::TTempFolder work;
  MakeMusic(music);
  QDir::setCurrent(QString::fromStdString(work.Path()));

  QString folder = QString::fromStdString(music.Path());
  folder.chop(1);
  TFolderPrompts prompts(folder);
  TfrmMain window(prompts);
  window.show();
  Save(window, output + "/start.png");

  window.btnStart->click();
  // A tick once the search has found something but not yet all.
  while (window.Finder()->FoundCount() < 300 && !window.Finder()->Done) QThread::msleep(1);
  WaitForTick(window);
  Save(window, output + "/searching.png");
  // The tick that finds the search done shows the list (and stops the timer).
  while (window.lbFiles->isHidden()) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  // A tagged entry of the sorted list, chosen as a click would.
  window.menuitemSort->trigger();
  const std::vector<std::string>& lines = window.ListModel().Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Sandpiper") != std::string::npos)
      window.lbFiles->setCurrentIndex(window.ListModel().index(static_cast<int>(i)));
  }
  Save(window, output + "/list.png");
  SavePreview(window, output + "/fix-preview.png");
  return 0;
}
