/*
 * Lists the recorded steps in a modal dialog and hands the chosen ones to TUndoCommands::TakeBack.
 * Reload reads the journal into FHistory and adds one row for each step in the same order, so a
 * row number is also an index into FHistory.Steps; sorting or filtering the list alone would break
 * this. ChosenSteps turns the current row into the steps to undo, and both undo buttons work from
 * its result. After each attempt the journal is read again.
 */
#include "undo_history_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "named.h"
#include "qt_text.h"
#include "undo_commands.h"

namespace sorrelwright {

namespace {

// A row of the list: the step as DescribeStep words it, and what has become of it.
QString RowText(const TUndoStep& step) {
  QString text = PathToQString(DescribeStep(step));
  // An undo that has itself been taken back gets no mark; only an act does.
  if (IsAct(step) && step.TakenBack) text += QStringLiteral("  (undone)");
  return text;
}

}  // namespace

TfrmUndoHistory::TfrmUndoHistory(TUndoCommands& commands, QWidget* parent)
    : QDialog(parent), FCommands(commands) {
  setObjectName(QStringLiteral("frmUndoHistory"));
  setWindowTitle(QStringLiteral("Undo history"));
  resize(640, 360);

  lbHint = Named(new QLabel(QStringLiteral("The saves, moves and undos recorded, the newest first. "
                                           "Choose one to undo every step back to it."),
                            this),
                 "lbHint");
  lbHint->setWordWrap(true);
  lbHistory = Named(new QListWidget(this), "lbHistory");
  lbHistory->setAccessibleName(QStringLiteral("Undo history"));
  lbHint->setBuddy(lbHistory);
  btnUndoBackTo =
      Named(new QPushButton(QStringLiteral("&Undo back to here"), this), "btnUndoBackTo");
  btnUndoBackTo->setAccessibleName(QStringLiteral("Undo back to here"));
  btnUndoOnly = Named(new QPushButton(QStringLiteral("Undo &only this"), this), "btnUndoOnly");
  btnUndoOnly->setAccessibleName(QStringLiteral("Undo only this step"));
  btnClose = Named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
  btnClose->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnUndoBackTo);
  buttons->addWidget(btnUndoOnly);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbHint);
  layout->addWidget(lbHistory, 1);
  layout->addLayout(buttons);

  connect(lbHistory, &QListWidget::currentRowChanged, this, &TfrmUndoHistory::ChosenChanged);
  connect(lbHistory, &QListWidget::itemActivated, this, &TfrmUndoHistory::btnUndoBackToClick);
  connect(btnUndoBackTo, &QPushButton::clicked, this, &TfrmUndoHistory::btnUndoBackToClick);
  connect(btnUndoOnly, &QPushButton::clicked, this, &TfrmUndoHistory::btnUndoOnlyClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Needs the list and both undo buttons in place, since it ends in ChosenChanged, which sets
  // them.
  Reload();
  lbHistory->setFocus();
}

void TfrmUndoHistory::Reload() {
  FRuns = TJournal::ForUser().Runs();
  FHistory = HistoryOf(FRuns);
  lbHistory->clear();
  for (const TUndoStep& step : FHistory.Steps) {
    auto* item = new QListWidgetItem(RowText(step), lbHistory);
    // Only an act not taken back whole can be chosen; undos are listed to tell the story.
    if (!IsAct(step) || step.TakenBack) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  // kNone is not a row number, so it is turned into -1, which leaves no row current.
  const int first = FHistory.Undo == THistory::kNone ? -1 : static_cast<int>(FHistory.Undo);
  lbHistory->setCurrentRow(first);
  // If the row was already -1 and stays so, setCurrentRow sends no signal, and the buttons would
  // keep their old state without this call.
  ChosenChanged();
}

std::vector<std::size_t> TfrmUndoHistory::ChosenSteps() const {
  const int row = lbHistory->currentRow();
  if (row < 0) return {};
  return StepsBackTo(FHistory, static_cast<std::size_t>(row));
}

void TfrmUndoHistory::ChosenChanged() {
  const std::vector<std::size_t> steps = ChosenSteps();
  btnUndoBackTo->setEnabled(!steps.empty());
  btnUndoOnly->setEnabled(!steps.empty());
}

void TfrmUndoHistory::btnUndoBackToClick() {
  const std::vector<std::size_t> steps = ChosenSteps();
  // Activating a row leads here too, past the disabled button, so an empty choice must be caught.
  if (steps.empty()) return;
  // TakeBack reads FHistory by reference, so Reload may replace it only afterwards.
  FCommands.TakeBack(FHistory, steps, this);
  Reload();
}

void TfrmUndoHistory::btnUndoOnlyClick() {
  const std::vector<std::size_t> steps = ChosenSteps();
  if (steps.empty()) return;
  // The chosen step is the last of the list: from {0, 1, 2} only {2} is passed on, and the newer
  // steps stay as they are.
  FCommands.TakeBack(FHistory, {steps.back()}, this);
  Reload();
}

}  // namespace sorrelwright
