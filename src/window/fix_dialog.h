// "Fix selected...": the best value of every field for the selected files, shown in a table
// before anything is written. The files are read, and the ticked ones saved, on a worker thread
// while a progress bar counts; Stop finishes the file in hand. The saves of one Apply are one
// step of the undo history. A summary says what was saved, left alone and why, and what failed.
#pragma once

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "library/fix_plan.h"
#include "text/code_page.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace sorrelwright {

class TFixPreviewModel;

// The code pages the files are read in: the window's choices.
struct TFixCodePages {
  TCodePage V1;
  TCodePage V2;
};

class TfrmFixSelected : public QDialog {
  Q_OBJECT

 public:
  TfrmFixSelected(std::vector<std::string> paths, const TFixSettings& settings,
                  const TFixCodePages& codePages, QWidget* parent = nullptr);
  ~TfrmFixSelected() override;

  // The files an Apply saved, by the paths they were listed under.
  const std::vector<std::string>& SavedPaths() const { return FSavedPaths; }

  // Stops the work in hand first: the file being saved is finished.
  void reject() override;

 private:
  // What became of a file an Apply reached.
  struct TOutcome {
    bool Reached = false;
    TSaveResult Result;
  };

  void CreateControls();
  void StartWorker(std::size_t total);
  void StartPlanning();
  void btnApplyClick();
  void btnStopClick();
  void Poll();
  void PlanningDone();
  void ApplyingDone();
  void SettingsChanged();
  void ShowCounts();
  TFixSettings ChosenSettings() const;
  QString SummaryText() const;
  QStringList DetailLines() const;
  void JoinWorker();

  QLabel* lbCounts = nullptr;
  std::vector<QCheckBox*> FFieldTicks;  // one for each field, in the columns' order
  QCheckBox* cbRename = nullptr;
  QTableView* tvPreview = nullptr;
  QProgressBar* pbFix = nullptr;
  QPlainTextEdit* memoSummary = nullptr;
  QPushButton* btnApply = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnClose = nullptr;
  QTimer* FPoll = nullptr;
  TFixPreviewModel* FModel = nullptr;

  const std::vector<std::string> FPaths;
  TFixSettings FSettings;
  const TFixCodePages FCodePages;
  // Shared with the worker: it fills FPlanned or FOutcomes and counts FDone; the window reads
  // them once FFinished says the worker has ended, and asks it to stop through FStop.
  std::thread FWorker;
  std::atomic<std::size_t> FDone{0};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
  bool FApplying = false;
  std::vector<TFixEntry> FPlanned;
  std::vector<TOutcome> FOutcomes;
  std::vector<std::string> FSavedPaths;
};

}  // namespace sorrelwright
