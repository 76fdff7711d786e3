// Helpers of the window tests: MP3 files built in code, a main window with scripted prompts that
// runs in a fresh working folder of its own (where LIST.LIST goes) with a settings file of its
// own, and input as a person gives it: clicks at a row, right-clicks that open menus. The
// window's parts (tag panel, save controls, undo commands) come with it.
#pragma once

#include <unistd.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>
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
#include "window/save_bar.h"
#include "window/tag_panel.h"
#include "window/undo_commands.h"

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

// The panel's controls in Tab order, after the list: each group from top to bottom, the groups
// from left to right, the three presence boxes, then the save controls row by row.
inline QStringList PanelTabOrder() {
  return {"edArtist_v1",  "edTitle_v1",       "edAlbum_v1",  "edTrack_v1",    "edYear_v1",
          "cbGenre_v1",   "btnCopyAllFromV1", "edArtist_v2", "edTitle_v2",    "edAlbum_v2",
          "edTrack_v2",   "edYear_v2",        "cbGenre_v2",  "edArtist_file", "edTitle_file",
          "edAlbum_file", "edTrack_file",     "edYear_File", "cbGenre_file",  "btnCopyAllFromFile",
          "cbInfo_v1",    "cbInfo_v2",        "cbInfo_file", "cbRenameFile",  "lbNewFileName",
          "cbKeepFrames", "cbKeepPictures",   "btnSave",     "cbCodePage",    "cbV2CodePage",
          "btnSkip"};
}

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

// Keeps the tests away from the user's own settings: every QSettings of the test goes to `folder`.
inline void UseSettingsFolder(const TTempFolder& folder) {
  QStandardPaths::setTestModeEnabled(true);
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(folder.Path()));
  }
}

// A control of a panel by its object name, the way a test reaches what the panels keep to
// themselves; a name that finds nothing ends the test program at once.
template <class T = QWidget>
T* Child(const QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QLatin1String(name));
  if (child == nullptr) qFatal("no control named %s", name);
  return child;
}

// A click through the window system, as the pointer gives it: Qt makes the context menu event of
// a right-click only for input that comes this way.
inline void PointerClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = {}) {
  QWindow* window = widget->window()->windowHandle();
  QVERIFY(window != nullptr);
  QTest::mouseClick(window, button, modifiers, window->mapFromGlobal(widget->mapToGlobal(at)));
}

// A click on a check box's square, where a person ticks it (a box wider than its caption
// takes no click at its middle).
inline void ClickCheckBox(QAbstractButton* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Replaces the text of a line box by keys, as a person does: all selected, deleted, typed anew.
inline void TypeOver(QWidget* box, const QString& text) {
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

// A left click on a dialog's button found by its object name.
inline void ClickButton(QWidget* dialog, const char* name) {
  QTest::mouseClick(Child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// Answers the mover through its controls, as a person does: the root picked in the folder
// chooser, the minimum typed, the confirmation ticked, "Move Files", which shows the plan, the
// button that starts the moves, and (unless `close` is false) "Close" under the summary.
inline void RunMover(QWidget* mover, TScriptedPrompts& prompts, const QString& root, int minimum,
                     bool close = true) {
  prompts.Folders.push_back(root);
  ClickButton(mover, "btnSelectFolder");
  TypeOver(Child(mover, "edMinFilesInFolder"), QString::number(minimum));
  ClickCheckBox(Child<QAbstractButton>(mover, "cbConfirm"));
  ClickButton(mover, "btnMoveFiles");
  ClickButton(mover, "btnStartMove");
  if (close) ClickButton(mover, "btnClose");
}

// The middle of an item of a shown menu.
inline QPoint ItemPoint(QMenu* menu, QAction* item) {
  return menu->actionGeometry(item).center();
}

class TWindowHarness {
 public:
  TWindowHarness() : FOldFolder(QDir::currentPath()), FOldStateFolder(qgetenv("XDG_STATE_HOME")) {
    UseSettingsFolder(Settings);
    // The undo journal of this window only, in its work folder.
    ::setenv("XDG_STATE_HOME", Work.Path().c_str(), 1);
    // Save and Skip act at once after the panel changed; the tests of the guard set their own.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QDir::setCurrent(QString::fromStdString(Work.Path()));
    Window = std::make_unique<TfrmMain>(Prompts);
  }
  ~TWindowHarness() {
    Window.reset();
    QDir::setCurrent(FOldFolder);
    qputenv("XDG_STATE_HOME", FOldStateFolder);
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
    QTest::mouseClick(Window->btnStart, Qt::LeftButton);
  }
  void ShowFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> lines;
    for (const std::string& path : paths) lines.push_back(LineOf(path));
    ShowLines(lines);
  }

  std::vector<std::string> Lines() const { return Window->ListModel().Lines(); }

  // Shows the window and waits until it takes input.
  void ShowWindow() {
    Window->show();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  // The middle of a row of the list, in the coordinates of the list's viewport.
  QPoint RowPoint(int row) const {
    return Window->lbFiles->visualRect(Window->ListModel().index(row)).center();
  }
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(Window->lbFiles->viewport(), Qt::LeftButton, modifiers, RowPoint(row));
  }
  // A right-click on a row: the list's menu opens, and is returned once shown.
  QMenu* RightClickRow(int row) {
    PointerClick(Window->lbFiles->viewport(), RowPoint(row), Qt::RightButton);
    QMenu* menu = Window->popMenuFileList;
    if (!QTest::qWaitForWindowExposed(menu)) return nullptr;
    return menu;
  }
  // Chooses an item of the list's menu, opened over the first row, as a person does; shows the
  // window first when it is not up yet.
  void Choose(QAction* item) {
    if (!Window->isVisible()) ShowWindow();
    ChooseFromListMenu(0, item);
  }
  // Clicks a row in the shown window.
  void ClickShownRow(int row) {
    if (!Window->isVisible()) ShowWindow();
    ClickRow(row);
  }
  void ClickSave() {
    QTest::mouseClick(Child<QPushButton>(Window->panSave, "btnSave"), Qt::LeftButton);
  }
  void ClickSkip() {
    QTest::mouseClick(Child<QPushButton>(Window->panSave, "btnSkip"), Qt::LeftButton);
  }
  // A click on the new file name, which opens the naming dialog.
  void ClickNewFileName() {
    QTest::mouseClick(Child<QLabel>(Window->panSave, "lbNewFileName"), Qt::LeftButton, {},
                      QPoint(5, 5));
  }
  // Opens the list's menu over a row and clicks one of its items.
  void ChooseFromListMenu(int row, QAction* item) {
    QMenu* menu = RightClickRow(row);
    QVERIFY2(menu != nullptr, "the list's menu did not open");
    QTest::mouseClick(menu, Qt::LeftButton, {}, ItemPoint(menu, item));
  }

  TTempFolder Settings;
  TTempFolder Files;
  TTempFolder Work;
  TScriptedPrompts Prompts;
  std::unique_ptr<TfrmMain> Window;

 private:
  QString FOldFolder;
  QByteArray FOldStateFolder;  // the test program's own (see fixtures.cpp)
};

}  // namespace sorrelwright::test
