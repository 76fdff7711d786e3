// The dialog that moves every listed file into a folder tree under a chosen root: the settings,
// then the plan to look at before anything moves, then the run with its progress and Stop, then
// one summary.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "library/mover.h"
#include "text/code_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace sorrelwright {

class TPrompts;
struct TRunOutcome;

class TfrmFileMover : public QDialog {
  Q_OBJECT

 public:
  TfrmFileMover(TPrompts& prompts, QWidget* parent = nullptr);

  // The list lines to move, in the list's order; consumed by a run.
  void SetLines(std::vector<std::string> lines) { FLines = std::move(lines); }
  const std::vector<std::string>& Lines() const { return FLines; }
  // The code pages the panel reads the tags' single-byte texts in: the folder names are built
  // from the files' tags read in them, as the panel shows them.
  void SetCodePages(const TCodePage& codePage, const TCodePage& v2CodePage);
  // After a run: the lines whose file was not moved, in the list's order.
  const std::vector<std::string>& NotMoved() const { return FNotMoved; }

  // The selected item of the move type, in the order of kMoveLayouts, and its layout.
  int MoveTypeIndex() const;
  void SetMoveTypeIndex(int index);
  TMoveLayout MoveLayout() const;
  void SetMoveLayout(TMoveLayout layout);
  int MinFilesInFolder() const;
  void SetMinFilesInFolder(int minimum);
  // The root the files go under, chosen or typed; the confirmation can be ticked once it is a
  // folder.
  QString RootPath() const;
  void SetRootPath(const QString& root);

 public slots:
  // During a run the dialog stays; after one it closes with the result OK.
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMoveTypeItems();
  void CreatePlanControls();
  void PlaceControls();
  void PlacePlanControls(int top, int bottom);
  void SetChoosing(bool choosing);
  void ShowPlan();
  void RunPlan();
  void ShowSummary(const TRunOutcome& outcome);
  void edRootPathChange();
  void btnSelectFolderClick();
  void cbConfirmClick();
  void edMinFilesInFolderChange();
  void btnMoveFilesClick();
  void btnBackClick();

  // Each carries its name as object name.
  QGroupBox* rgMoveType = nullptr;
  QRadioButton* rbGenreArtistAlbum = nullptr;
  QRadioButton* rbArtistAlbum = nullptr;
  QLineEdit* edRootPath = nullptr;
  QPushButton* btnSelectFolder = nullptr;
  QProgressBar* pbMain = nullptr;
  QPushButton* btnMoveFiles = nullptr;
  QCheckBox* cbConfirm = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* gbSettings = nullptr;
  QSpinBox* edMinFilesInFolder = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lbCurrentArtist = nullptr;
  QLabel* lbRootProblem = nullptr;  // why a typed root cannot be taken
  // The plan, then the summary.
  QLabel* lbPlanSummary = nullptr;
  QCheckBox* cbTakeCovers = nullptr;
  QTabWidget* tabPlan = nullptr;
  QTableWidget* tvMoves = nullptr;
  QTableWidget* tvFolders = nullptr;
  QTableWidget* tvNotMoved = nullptr;
  QListWidget* lwStaysBehind = nullptr;
  QPlainTextEdit* edSummary = nullptr;
  QPushButton* btnStartMove = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnClose = nullptr;

  TPrompts& FPrompts;
  // The radio items of the move type, one for each entry of kMoveLayouts.
  std::vector<QRadioButton*> FMoveTypeItems;
  QString FLabel2Template = "Minimum of % songs by artist gets own folder";
  std::vector<std::string> FLines;
  std::vector<std::string> FNotMoved;
  TCodePage FCodePage;
  TCodePage FV2CodePage;
  // The plan shown: the lines it was made from (read again in the code pages) and the plan.
  std::vector<std::string> FPlanLines;
  TMovePlan FPlan;
  bool FRunning = false;
  bool FStopRequested = false;
  bool FRan = false;
};

}  // namespace sorrelwright
