// TfrmMain: the main window. It starts small with the Start button and two progress lines,
// searches in the background while its timer shows the progress, and then shows the file list
// above the editing panel: the tag panel (TTagPanel) and, under it, the save controls
// (TSaveBar). The panels keep their controls and tell what the user asks for through intent
// signals; the window wires those to the library: it owns the track the panel shows, runs the
// list commands and saves, and opens the naming dialog and the mover.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/file_finder.h"
#include "library/list_filter.h"
#include "library/naming.h"
#include "library/save_track.h"
#include "library/track.h"
#include "window/file_list_view.h"

class QAction;
class QFrame;
class QLabel;
class QMimeData;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

namespace sorrelwright {

class TFileListModel;
class TPrompts;
class TSaveBar;
class TTagPanel;
class TUndoCommands;
struct TPutBack;

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Width of the window, and the least it can be made.
  static constexpr int kWidth = 795;
  static constexpr int kPanelHeight = 249;
  static constexpr int kListHeight = 550;
  // The menu bar stands above all of it and adds its height to the window's.
  static constexpr int kMenuBarHeight = 22;
  static constexpr const char* kFileMoved = "FILE HAS MOVED";
  // The title ("Sorrelwright", or "Sorrelwright Busy" during a search), 47 spaces and the
  // project's address.
  static QString Caption(const QString& title = QStringLiteral("Sorrelwright"));

  explicit TfrmMain(TPrompts& prompts, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The file the panel shows; empty when the panel shows none.
  const std::string& CurrentFile() const { return FCurrentFile; }
  // The track the panel shows, read in the chosen code page.
  const TMP3File& CurrentTrack() const { return FCurrentTrack; }
  const std::string& NamingFormat() const { return FNamingFormat; }
  TFileFinder* Finder() const { return FFinder.get(); }
  TFileListModel& ListModel() const { return lbFiles->Model(); }
  // The selected entry of the list, -1 for none.
  int SelectedIndex() const { return lbFiles->SelectedIndex(); }

  // Starts a search of this folder at once, without questions, as Start does after the folder
  // chooser: from the command line and for a folder dropped on the window. Refused (false) while
  // a search runs or when the folder does not exist.
  bool SearchFolder(const QString& folder);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWindowControls();
  void BuildList();
  void BuildPanel();
  void BuildListMenu();
  void BuildUndoControls();
  // The list after an undo put files back: they are listed at their place, the first selected.
  void ShowPutBack(const QString& what, const std::vector<TPutBack>& putBack);
  void ArrangePanel();
  bool IsListButtonPress(QObject* watched, QEvent* event) const;
  // "3 of 12": the position line over the list.
  static QString PositionText(int number, int count);

  // States.
  void ShowListState(bool fromSearch);
  void ShowStartState();
  void FormCreate();
  void FormClose();

  // Searching (main_window_search.cpp).
  void btnStartClick();
  void btnStopClick();
  void ShowSearchResults(const TFileFinder& finder, bool finished);
  void mainTimerTimer();
  void SetAppTitle(const QString& title);
  QString ChooserStartFolder() const;
  QString DroppedFolder(const QMimeData* data) const;
  void StartFinder(const std::string& startFolder);
  void QuickLoad();

  // Keys: true when the key was one the window acts on; the key is never consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool lbFilesKeyDown(int key);

  // The shown entry and the commands on it (main_window_edit.cpp).
  void lbFilesClick();
  void ShowSelected();
  void ClearPanel(const QString& why);
  int ShownRow() const;
  bool ActsTooSoon() const;
  void SayWhy(const QString& why);
  bool LeaveShownEntry();
  bool AskToSaveEdits(const QString& text, const std::function<bool()>& save);
  bool SaveAndDropShown();
  void btnSaveClick();
  bool SaveShown();
  void btnSkipClick();
  void DropShownEntry();
  void cbCodePageChange();
  void FillPanel();
  void UpdateNewFileName();
  void ShowTargetName();
  std::string BuildTargetName(std::string_view pattern, const std::string& currentPath) const;
  void lbNewFileNameClick();
  static QString NumberedNameNote(const TSaveRequest& request, const TSaveResult& result);
  void ShowPosition(const QString& text);

  // List commands (main_window_list.cpp).
  void menuitemSortClick();
  void RemoveFilesallreadyfixed1Click();
  void Keeponlyfilesthathasversion1ID3information1Click();
  void RunFilter(TListFilter filter);
  // Opens the mover (the item is "Move Files").
  void Save1Click();
  void ListChanged();
  void WriteListFile();

  // Many entries at once (main_window_fix.cpp).
  void FixSelected1Click();
  std::vector<std::string> SelectedLines() const;
  void DropSelectedEntries();
  void DropLines(const std::vector<std::string>& lines);
  void ShowSelection(std::vector<std::string> lines);
  void SelectShown();
  bool SaveSelection();

  TPrompts& FPrompts;
  std::string FCurrentFile;
  TMP3File FCurrentTrack;
  std::string FNamingFormat;
  // The list line of the entry the panel shows, as the list held it; empty for none.
  std::string FShownLine;
  // When the panel last changed what it shows: a Save or Skip within the double-click interval
  // after it would act on what the user has not seen, and does nothing.
  QElapsedTimer FShownSince;
  // The list lines of the entries the panel stands for when several are selected; empty when it
  // shows one entry.
  std::vector<std::string> FSelectionLines;
  // What the last save has to tell beyond its success (a numbered name); shown once.
  QString FSaveNote;
  std::unique_ptr<TFileFinder> FFinder;

 public:
  // Controls of the window; each carries its name as object name.
  QPushButton* btnStart = nullptr;
  // Ends a running search (also Esc); shown while one runs.
  QPushButton* btnStop = nullptr;
  QLabel* lbProgress_Files = nullptr;
  QLabel* lbProgress_LastPath = nullptr;
  QLabel* lbCurrentFile = nullptr;
  TFileListView* lbFiles = nullptr;
  QFrame* panInfo = nullptr;
  QTimer* mainTimer = nullptr;
  QMenu* popMenuFileList = nullptr;
  // The menu bar, with the Edit menu of the undo commands.
  QMenuBar* MainMenu1 = nullptr;

  // popMenuFileList's items.
  QAction* RemoveFilesallreadyfixed1 = nullptr;
  QAction* Keeponlyfilesthathasversion1ID3information1 = nullptr;
  QAction* menuitemSort = nullptr;
  // "Move Files": opens the mover.
  QAction* Save1 = nullptr;
  // Opens the naming dialog (F2).
  QAction* NamingPattern1 = nullptr;
  // Opens the fix of the selected entries (Ctrl+Shift+F).
  QAction* FixSelected1 = nullptr;

  // The editing panel: the three tag groups, and the save controls under them.
  TTagPanel* panTags = nullptr;
  TSaveBar* panSave = nullptr;
  // The undo commands and the Undo button of the start state.
  TUndoCommands* Undo = nullptr;
};

}  // namespace sorrelwright
