// The "Undo history..." dialog: the journal's steps, the newest first, as DescribeStep words
// them, each undo and each step taken back marked. The user picks an act and undoes every step
// back to it, the newest first, or that step alone (past a newer one that cannot be undone).
#pragma once

#include <QDialog>
#include <vector>

#include "library/journal.h"
#include "library/undo_history.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sorrelwright {

class TUndoCommands;

class TfrmUndoHistory : public QDialog {
  Q_OBJECT

 public:
  TfrmUndoHistory(TUndoCommands& commands, QWidget* parent);

 private:
  // Reads the journal again and lists its steps.
  void Reload();
  void ChosenChanged();
  void btnUndoBackToClick();
  void btnUndoOnlyClick();
  // The steps the chosen row takes back; empty when it is no act still to undo.
  std::vector<std::size_t> ChosenSteps() const;

  // Each carries its name as object name.
  QLabel* lbHint = nullptr;
  QListWidget* lbHistory = nullptr;
  QPushButton* btnUndoBackTo = nullptr;
  QPushButton* btnUndoOnly = nullptr;
  QPushButton* btnClose = nullptr;

  TUndoCommands& FCommands;
  std::vector<TJournalRun> FRuns;  // the history points into them
  THistory FHistory;
};

}  // namespace sorrelwright
