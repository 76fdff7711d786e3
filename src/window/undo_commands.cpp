/*
 * Undoes and redoes the user's recorded saves and moves, from menus, keys, a button and the
 * history dialog. A command first lets Ready settle unsaved edits, then reads the journal afresh
 * into a THistory and picks a step from it by index, where THistory::kNone stands for no step.
 * TakeBackStep carries out a single step and TakeBack a list of them; both ask before they change
 * files, run UndoStep under a wait cursor, trim the journal, re-enable the commands and send
 * Undone if something was put back. Refresh greys out what has nothing to act on, and Invalidate
 * lifts that again.
 */
#include "undo_commands.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QString>
#include <string>
#include <vector>

#include "journal_trim.h"
#include "library/journal.h"
#include "library/undo.h"
#include "named.h"
#include "qt_text.h"
#include "undo_history_dialog.h"
#include "wait_cursor.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

// At most this many lines are named in a question or a message; the rest are counted.
constexpr std::size_t kNamedLines = 10;

// Twelve lines give the first ten and then "... and 2 more", while exactly ten give no such line.
// An empty list gives an empty text.
QString LinesText(const std::vector<std::string>& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size() && i < kNamedLines; ++i) {
    text += PathToQString(lines[i]) + QLatin1Char('\n');
  }
  if (lines.size() > kNamedLines) {
    text += QStringLiteral("... and %1 more\n").arg(lines.size() - kNamedLines);
  }
  return text;
}

// The question before an undo: what goes back, and what is left as it is and why.
QString Question(const QString& question, const TUndoResult& plan) {
  // The second list appears only when the plan has errors without being refused as a whole; a
  // refused plan never gets as far as this question.
  QString text = question + QStringLiteral("\n\n") + LinesText(plan.Steps);
  if (!plan.Errors.empty()) {
    text += QStringLiteral("\nLeft as they are:\n") + LinesText(plan.Errors);
  }
  return text;
}

}  // namespace

TUndoCommands::TUndoCommands(TPrompts& prompts, QWidget* window)
    : QObject(window), FPrompts(prompts), FWindow(window) {
  EditUndo1 = Named(new QAction(QStringLiteral("&Undo"), window), "EditUndo1");
  EditUndo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  EditRedo1 = Named(new QAction(QStringLiteral("&Redo"), window), "EditRedo1");
  EditRedo1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // Anywhere in the window; but in a box that undoes typing.
  window->addAction(EditUndo1);
  window->addAction(EditRedo1);
  UndoHistory1 = Named(new QAction(QStringLiteral("Undo &history..."), window), "UndoHistory1");
  UndoLastSave1 = Named(new QAction(QStringLiteral("Undo last save"), window), "UndoLastSave1");
  UndoLastMove1 = Named(new QAction(QStringLiteral("Undo last move"), window), "UndoLastMove1");
  connect(EditUndo1, &QAction::triggered, this, &TUndoCommands::EditUndo1Click);
  connect(EditRedo1, &QAction::triggered, this, &TUndoCommands::EditRedo1Click);
  connect(UndoHistory1, &QAction::triggered, this, &TUndoCommands::UndoHistory1Click);
  connect(UndoLastSave1, &QAction::triggered, this, &TUndoCommands::UndoLastSave1Click);
  connect(UndoLastMove1, &QAction::triggered, this, &TUndoCommands::UndoLastMove1Click);

  btnUndo = Named(new QPushButton(QStringLiteral("&Undo..."), window), "btnUndo");
  auto* undoMenu = new QMenu(btnUndo);
  // AddTo puts UndoLastSave1 and UndoLastMove1 in the button's menu, so both actions must exist by
  // now.
  AddTo(undoMenu);
  btnUndo->setMenu(undoMenu);
  // Another program may have used the journal meanwhile.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) Invalidate();
          });
  Invalidate();
}

// Several menus may be filled this way: they share the same two actions, so a state set by Refresh
// shows in all of them. Each call adds a connection, so a menu should be passed once.
void TUndoCommands::AddTo(QMenu* menu) {
  menu->addAction(UndoLastSave1);
  menu->addAction(UndoLastMove1);
  connect(menu, &QMenu::aboutToShow, this, &TUndoCommands::Refresh);
}

void TUndoCommands::AddEditMenu(QMenuBar* bar) {
  QMenu* edit = Named(bar->addMenu(QStringLiteral("&Edit")), "mnuEdit");
  edit->addAction(EditUndo1);
  edit->addAction(EditRedo1);
  edit->addSeparator();
  edit->addAction(UndoHistory1);
  connect(edit, &QMenu::aboutToShow, this, &TUndoCommands::Refresh);
}

void TUndoCommands::SetButtonVisible(bool visible) {
  btnUndo->setVisible(visible);
}

void TUndoCommands::SetButtonGeometry(const QRect& geometry) {
  btnUndo->setGeometry(geometry);
}

void TUndoCommands::SetBeforeUndo(std::function<bool()> ready) {
  FReady = std::move(ready);
}

// With no question set, an undo goes ahead. Callers that pick a step read the journal only after
// this, since settling the edits may itself record a save, which is then the newest step.
bool TUndoCommands::Ready() {
  return !FReady || FReady();
}

// Every command is left on, so that its key reaches it: it reads the journal when it runs.
void TUndoCommands::Invalidate() {
  // A disabled action does not answer its shortcut: if Refresh had greyed out Undo and a save
  // followed, Ctrl+Z would do nothing until a menu opened again. In return, the click methods must
  // cope with finding no step.
  for (QAction* action : {EditUndo1, EditRedo1, UndoHistory1, UndoLastSave1, UndoLastMove1}) {
    action->setEnabled(true);
  }
}

void TUndoCommands::Refresh() {
  const std::vector<TJournalRun> runs = TJournal::ForUser().Runs();
  const THistory history = HistoryOf(runs);
  EditUndo1->setText(ToQString(UndoText(history)));
  EditUndo1->setEnabled(history.Undo != THistory::kNone);
  EditRedo1->setText(ToQString(RedoText(history)));
  EditRedo1->setEnabled(history.Redo != THistory::kNone);
  UndoHistory1->setEnabled(!history.Steps.empty());
  // The words "save" and "move" must match those the click methods pass to UndoLatest, or the
  // enabled state and the command would look for different steps.
  UndoLastSave1->setEnabled(LatestAct(history, "save") != THistory::kNone);
  UndoLastMove1->setEnabled(LatestAct(history, "move") != THistory::kNone);
}

void TUndoCommands::EditUndo1Click() {
  if (!Ready()) return;
  const std::vector<TJournalRun> runs = TJournal::ForUser().Runs();
  const THistory history = HistoryOf(runs);
  // The key can arrive with nothing to undo, because Invalidate enables the command without
  // looking; kNone must not be used as an index into Steps.
  if (history.Undo == THistory::kNone) {
    Refresh();  // nothing to undo: the command goes off, as the menu then shows it
    return;
  }
  // The label serves twice: "Undo save of 'Low Tide.mp3'" names the command in messages and in
  // Undone, and with a question mark added it becomes the question.
  const QString what = ToQString(UndoText(history));
  TakeBackStep(history.Steps[history.Undo], what, what + QLatin1Char('?'));
}

// A redo is the undo of the undo step: it puts back what that undo took.
void TUndoCommands::EditRedo1Click() {
  if (!Ready()) return;
  const std::vector<TJournalRun> runs = TJournal::ForUser().Runs();
  const THistory history = HistoryOf(runs);
  if (history.Redo == THistory::kNone) {
    Refresh();
    return;
  }
  const QString what = ToQString(RedoText(history));
  // From here a redo is treated like any undo: it is planned and asked about, and it can be
  // refused or done in part.
  TakeBackStep(history.Steps[history.Redo], what, what + QLatin1Char('?'));
}

void TUndoCommands::UndoHistory1Click() {
  if (!Ready()) return;  // the dialog lists the journal as it stands once the edits are settled
  TfrmUndoHistory dialog(*this, FWindow);
  dialog.exec();
}

void TUndoCommands::UndoLastSave1Click() {
  UndoLatest("save");
}

void TUndoCommands::UndoLastMove1Click() {
  UndoLatest("move");
}

void TUndoCommands::UndoLatest(const std::string& kind) {
  if (!Ready()) return;
  const std::vector<TJournalRun> runs = TJournal::ForUser().Runs();
  const THistory history = HistoryOf(runs);
  const std::size_t latest = LatestAct(history, kind);
  const QString kindText = ToQString(kind);
  // Undo and Redo go grey without a word when they find no step; this command says so first.
  if (latest == THistory::kNone) {
    FPrompts.ShowError(FWindow, QStringLiteral("There is no %1 to undo.").arg(kindText));
    Refresh();
    return;
  }
  const TUndoStep& step = history.Steps[latest];
  TakeBackStep(step, ToQString("Undo " + StepTitle(step)),
               QStringLiteral("Undo the last %1?").arg(kindText));
}

// Works in two passes over the same journal: PlanUndo tells what would go back, so that the
// question can list it, and UndoStep does it. Both results are checked, because files can change
// while the question is open.
void TUndoCommands::TakeBackStep(const TUndoStep& step, const QString& what,
                                 const QString& question) {
  const TJournal journal = TJournal::ForUser();
  const TUndoResult plan = PlanUndo(journal, step);
  if (plan.Refused) {
    FPrompts.ShowError(FWindow, what + QStringLiteral(" cannot be done:\n") +
                                    LinesText(plan.Errors) +
                                    QStringLiteral("\nEdit > Undo history... can take back an "
                                                   "older step alone."));
    Refresh();
    return;
  }
  if (!FPrompts.Ask(FWindow, Question(question, plan))) return;
  TUndoResult result;
  {
    // The inner block ends the wait cursor's life before one of the messages below can open.
    TWaitCursor wait;
    result = UndoStep(journal, step);
  }
  TrimJournalInBackground(journal);
  if (result.Refused) {
    FPrompts.ShowError(FWindow, what + QStringLiteral(" failed:\n") + LinesText(result.Errors));
  } else if (!result.Errors.empty()) {
    FPrompts.ShowError(FWindow, what + QStringLiteral(" was done in part. Left as they are:\n") +
                                    LinesText(result.Errors));
  }
  Invalidate();
  // Sent even when the step failed or was done in part, as long as some files did go back.
  if (!result.PutBack.empty()) emit Undone(what, result.PutBack);
}

// `steps` holds indexes into `history`, in the order in which they are undone. The caller must
// keep the history unchanged until this returns, since the step titles are still read from it at
// the end. An empty list returns before Ready can ask.
void TUndoCommands::TakeBack(const THistory& history, const std::vector<std::size_t>& steps,
                             QWidget* parent) {
  if (steps.empty() || !Ready()) return;
  std::vector<std::string> lines;
  for (const std::size_t i : steps) lines.push_back(DescribeStep(history.Steps[i]));
  const QString count = steps.size() == 1
                            ? QStringLiteral("this step")
                            : QStringLiteral("these %1 steps, the newest first").arg(steps.size());
  if (!FPrompts.Ask(parent, QStringLiteral("Undo %1?\n\n").arg(count) + LinesText(lines))) return;
  const TJournal journal = TJournal::ForUser();
  std::vector<TPutBack> putBack;
  std::vector<std::string> left, refused;
  std::size_t done = 0;
  {
    TWaitCursor wait;
    for (; done < steps.size() && refused.empty(); ++done) {
      const TUndoStep& step = history.Steps[steps[done]];
      TUndoResult result = UndoStep(journal, step);
      putBack.insert(putBack.end(), result.PutBack.begin(), result.PutBack.end());
      // Errors of a step that was not refused gather in `left` and do not stop the loop; those of
      // a refused step do.
      std::vector<std::string>& said = result.Refused ? refused : left;
      said.insert(said.end(), result.Errors.begin(), result.Errors.end());
      // The step's description goes ahead of its reasons. Even when no reason is given, it makes
      // `refused` non-empty, which is what ends the loop.
      if (result.Refused) refused.insert(refused.begin(), DescribeStep(step) + ":");
    }
  }
  TrimJournalInBackground(journal);
  // `done` counts the refused step too, because the increment runs before the condition sees the
  // refusal. With five steps and the third refused it ends at 3, so the message says 2 of the 5;
  // the last two are not tried.
  if (!refused.empty()) {
    const QString leftText =
        left.empty() ? QString() : QStringLiteral("\nLeft as they are:\n") + LinesText(left);
    FPrompts.ShowError(parent, QStringLiteral("%1 of the %2 steps were undone; then a step "
                                              "could not be undone:\n\n")
                                       .arg(done - 1)
                                       .arg(steps.size()) +
                                   LinesText(refused) + leftText);
  } else if (!left.empty()) {
    FPrompts.ShowError(
        parent,
        QStringLiteral("The steps were undone in part. Left as they are:\n") + LinesText(left));
  }
  Invalidate();
  // One signal covers all the steps, named after the last index given, and none is sent when
  // nothing was put back.
  if (!putBack.empty()) {
    emit Undone(ToQString("Undo back to " + StepTitle(history.Steps[steps.back()])), putBack);
  }
}

}  // namespace sorrelwright
