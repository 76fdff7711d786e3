#include "undo_commands.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <string>
#include <vector>

#include "journal_trim.h"
#include "library/journal.h"
#include "library/undo.h"
#include "qt_text.h"
#include "wait_cursor.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

// At most this many files are named in a confirmation; the rest are counted.
constexpr std::size_t kNamedFiles = 10;

QString StepsText(const std::vector<std::string>& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size() && i < kNamedFiles; ++i) {
    text += PathToQString(lines[i]) + QLatin1Char('\n');
  }
  if (lines.size() > kNamedFiles) {
    text += QStringLiteral("... and %1 more\n").arg(lines.size() - kNamedFiles);
  }
  return text;
}

}  // namespace

TUndoCommands::TUndoCommands(TPrompts& prompts, QWidget* window)
    : QObject(window), FPrompts(prompts), FWindow(window) {
  UndoLastSave1 = new QAction(QStringLiteral("Undo last save"), window);
  UndoLastSave1->setObjectName(QStringLiteral("UndoLastSave1"));
  UndoLastSave1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  window->addAction(UndoLastSave1);  // Ctrl+Z but in a box that undoes typing
  UndoLastMove1 = new QAction(QStringLiteral("Undo last move"), window);
  UndoLastMove1->setObjectName(QStringLiteral("UndoLastMove1"));
  connect(UndoLastSave1, &QAction::triggered, this, &TUndoCommands::UndoLastSave1Click);
  connect(UndoLastMove1, &QAction::triggered, this, &TUndoCommands::UndoLastMove1Click);

  btnUndo = new QPushButton(QStringLiteral("&Undo..."), window);
  btnUndo->setObjectName(QStringLiteral("btnUndo"));
  btnUndo->setGeometry(10, 80, 75, 25);
  auto* undoMenu = new QMenu(btnUndo);
  undoMenu->addAction(UndoLastSave1);
  undoMenu->addAction(UndoLastMove1);
  btnUndo->setMenu(undoMenu);
}

void TUndoCommands::AddTo(QMenu* menu) const {
  menu->addAction(UndoLastSave1);
  menu->addAction(UndoLastMove1);
}

void TUndoCommands::SetButtonVisible(bool visible) {
  btnUndo->setVisible(visible);
}

void TUndoCommands::UndoLastSave1Click() {
  UndoLatest("save");
}

void TUndoCommands::UndoLastMove1Click() {
  UndoLatest("move");
}

void TUndoCommands::UndoLatest(std::string_view kind) {
  const TJournal journal = TJournal::ForUser();
  const std::vector<TJournalRun> runs = journal.Runs();
  const std::vector<TUndoStep> steps = UndoSteps(runs);
  const TUndoStep* run = nullptr;  // a fix of many files is one save
  for (auto it = steps.begin(); it != steps.end() && run == nullptr; ++it) {
    if (it->Runs.front()->Kind == kind) run = &*it;
  }
  const QString what = ToQString(kind);
  if (run == nullptr) {
    FPrompts.ShowError(FWindow, QStringLiteral("There is no %1 to undo.").arg(what));
    return;
  }
  const TUndoResult plan = PlanUndo(journal, *run);
  if (plan.Refused) {
    FPrompts.ShowError(FWindow, QStringLiteral("The last %1 cannot be undone:\n").arg(what) +
                                    StepsText(plan.Errors));
    return;
  }
  if (!FPrompts.Ask(FWindow,
                    QStringLiteral("Undo the last %1?\n\n").arg(what) + StepsText(plan.Steps))) {
    return;
  }
  TUndoResult result;
  {
    TWaitCursor wait;
    result = UndoStep(journal, *run);
  }
  TrimJournalInBackground(journal);
  if (!result.Errors.empty()) {
    FPrompts.ShowError(FWindow, QStringLiteral("The undo failed:\n") + StepsText(result.Errors));
  }
  // A fix undone in part still put files back.
  if (!result.Refused) emit Undone(what);
}

}  // namespace sorrelwright
