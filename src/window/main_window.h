// TfrmMain: the main window. It starts small with the Start button and two progress lines,
// searches in the background while its timer shows the progress, and then shows the file list
// above the tag editing panel. The behaviour is split by concern over main_window.cpp (states,
// search, keys), main_list.cpp (list commands), main_panel.cpp (the editing panel),
// main_panel_build.cpp (the panel's controls) and main_save.cpp (saving, naming dialog, mover).
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/file_finder.h"
#include "library/list_order.h"
#include "library/naming.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMimeData;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace sorrelwright {

class TFileListModel;
class TPrompts;

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Width of the window, and the least it can be made.
  static constexpr int kWidth = 795;
  static constexpr int kPanelHeight = 249;
  static constexpr int kListHeight = 550;
  static constexpr const char* kDefaultMessage = "Build this up to be as correct possible";
  static constexpr const char* kFixedMessage = "This file has been fixed up before";
  static constexpr const char* kFileMoved = "FILE HAS MOVED";
  // The title ("Sorrelwright", or "Sorrelwright Busy" during a search), 47 spaces and the
  // project's address.
  static QString Caption(const QString& title = QStringLiteral("Sorrelwright"));

  explicit TfrmMain(TPrompts& prompts, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The naming pattern of the target file names; every run starts with the default.
  std::string NamingFormat;

  const std::string& CurrentFile() const { return FCurrentFile; }
  TFileFinder* Finder() const { return FFinder.get(); }
  TFileListModel& ListModel() const { return *FListModel; }
  // The selected entry of the list, -1 for none.
  int SelectedIndex() const;
  void SelectIndex(int index);

  // Starts a search of this folder at once, without questions, as Start does after the folder
  // chooser: from the command line and for a folder dropped on the window. Refused (false) while
  // a search runs or when the folder does not exist.
  bool SearchFolder(const QString& folder);

  // States.
  void ShowListState(bool fromSearch);
  void ShowStartState();

  // The window's own handlers.
  void FormCreate();
  void FormClose();
  void btnStartClick();
  void mainTimerTimer();
  // Key preview: true when the key was one the window acts on; the key is never consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool lbFilesKeyDown(int key);

  // List commands.
  void menuitemSortClick();
  void RemoveFilesallreadyfixed1Click();
  void Keeponlyfilesthathasversion1ID3information1Click();
  void btnSkipClick();

  // The editing panel.
  void lbFilesClick();
  void cbInfo_v1Click();
  void cbInfo_fileClick();
  // The code page choice: reads the list and the panel again in the chosen code page.
  void cbCodePageChange();
  void edArtist_v2Change();
  void menuItemID3v1Click(QAction* item);
  void btn_v1_ArtistClick();
  void btn_v1_TitleClick();
  void btn_v1_AlbumClick();
  void btn_v1_TrackClick();
  void btn_v1_YearClick();
  void btn_v1_GenreClick();
  void btn_file_ArtistClick();
  void btn_file_TitleClick();
  void btn_file_AlbumClick();
  void btn_file_TrackClick();
  void btnCopyAllFromV1Click();
  void btnCopyAllFromFileClick();

  // Saving, the naming dialog and the mover.
  void btnSaveClick();
  void lbNewFileNameMouseEnter();
  void lbNewFileNameMouseLeave();
  void lbNewFileNameClick();
  void Save1Click();
  void UndoLastSave1Click();
  void UndoLastMove1Click();

  // Naming.
  std::string BuildTargetName(std::string_view pattern, const std::string& currentPath) const;
  void UpdateNewFileName();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWindowControls();
  void BuildListMenu();
  void BuildUndoControls();
  void ShowSaveDrops();
  void UndoLatest(std::string_view kind);
  void BuildPanel();
  QGroupBox* BuildGroupV1();
  QGroupBox* BuildGroupV2();
  QGroupBox* BuildGroupFile();
  void BuildPanelFooter();
  void BuildValueMenu();
  void BuildCodePageChoice();  // main_code_page.cpp
  void ShowCodePageHint();
  void ConnectPanel();
  void ArrangePanel();
  bool NewFileNameEvent(QEvent* event);
  bool IsListButtonPress(QObject* watched, QEvent* event) const;

  void SetAppTitle(const QString& title);
  QString ChooserStartFolder() const;
  QString DroppedFolder(const QMimeData* data) const;
  void StartFinder(const std::string& startFolder);
  void QuickLoad();
  void RunFilter(TListFilter filter);
  void FillPanel();
  void RebuildValueMenu(QAction* parent, const std::vector<std::string>& values);
  void SetTextRed(QLineEdit* edit, bool red);
  void SetListLines(std::vector<std::string> lines);

  TPrompts& FPrompts;
  std::string FCurrentFile;
  std::unique_ptr<TFileFinder> FFinder;
  TFileListModel* FListModel = nullptr;
  // Set while the window changes the selection itself, which is not a user's click.
  bool FSelectingInCode = false;

 public:
  // Controls of the window; each carries its name as object name.
  QPushButton* btnStart = nullptr;
  QLabel* lbProgress_Files = nullptr;
  QLabel* lbProgress_LastPath = nullptr;
  QLabel* lbCurrentFile = nullptr;
  QListView* lbFiles = nullptr;
  QFrame* panInfo = nullptr;
  QTimer* mainTimer = nullptr;
  QMenu* popMenu = nullptr;
  QMenu* popMenuFileList = nullptr;

  // popMenuFileList's items.
  QAction* RemoveFilesallreadyfixed1 = nullptr;
  QAction* Keeponlyfilesthathasversion1ID3information1 = nullptr;
  QAction* menuitemSort = nullptr;
  QAction* Save1 = nullptr;

  // popMenu's parent items.
  QAction* menuItemID3v1 = nullptr;
  QAction* menuItemID3v2 = nullptr;
  QAction* menuItemFromFile = nullptr;

  // The editing panel.
  QGroupBox* gpID1 = nullptr;
  QGroupBox* gpID2 = nullptr;
  QGroupBox* gpIDFile = nullptr;
  QLineEdit* edArtist_v1 = nullptr;
  QLineEdit* edTitle_v1 = nullptr;
  QLineEdit* edAlbum_v1 = nullptr;
  QLineEdit* edTrack_v1 = nullptr;
  QLineEdit* edYear_v1 = nullptr;
  QComboBox* cbGenre_v1 = nullptr;
  QPushButton* btnCopyAllFromV1 = nullptr;
  QToolButton* btn_v1_Artist = nullptr;
  QToolButton* btn_v1_Title = nullptr;
  QToolButton* btn_v1_Album = nullptr;
  QToolButton* btn_v1_Track = nullptr;
  QToolButton* btn_v1_Year = nullptr;
  QToolButton* btn_v1_Genre = nullptr;
  QLineEdit* edArtist_v2 = nullptr;
  QLineEdit* edTitle_v2 = nullptr;
  QLineEdit* edAlbum_v2 = nullptr;
  QLineEdit* edTrack_v2 = nullptr;
  QLineEdit* edYear_v2 = nullptr;
  QComboBox* cbGenre_v2 = nullptr;
  QLabel* lbMessage = nullptr;
  QComboBox* cbCodePage = nullptr;
  QLabel* lbCodePageHint = nullptr;
  QLineEdit* edArtist_file = nullptr;
  QLineEdit* edTitle_file = nullptr;
  QLineEdit* edAlbum_file = nullptr;
  QLineEdit* edTrack_file = nullptr;
  QLineEdit* edYear_File = nullptr;
  QComboBox* cbGenre_file = nullptr;
  QPushButton* btnCopyAllFromFile = nullptr;
  QToolButton* btn_file_Artist = nullptr;
  QToolButton* btn_file_Title = nullptr;
  QToolButton* btn_file_Album = nullptr;
  QToolButton* btn_file_Track = nullptr;
  QCheckBox* cbInfo_v1 = nullptr;
  QCheckBox* cbInfo_v2 = nullptr;
  QCheckBox* cbInfo_file = nullptr;
  QFrame* Bevel1 = nullptr;
  QCheckBox* cbRenameFile = nullptr;
  QCheckBox* cbKeepPictures = nullptr;
  QLabel* lbSaveDrops = nullptr;
  QAction* UndoLastSave1 = nullptr;
  QAction* UndoLastMove1 = nullptr;
  QPushButton* btnUndo = nullptr;
  QLabel* lbNewFileName = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnSkip = nullptr;
};

}  // namespace sorrelwright
