// The undo commands. In the window's Edit menu: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z), named
// after the step each takes ("Undo save of 'Low Tide.mp3'"), and "Undo history...". In the list's
// menu and behind the Undo button of the start state: "Undo last save" and "Undo last move".
// Every command reads the user's journal when it runs, shows which files it takes back and asks
// first; the names are read from the journal whenever a menu opens.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "library/undo_history.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QRect;
class QWidget;

namespace sorrelwright {

class TPrompts;

class TUndoCommands : public QObject {
  Q_OBJECT

 public:
  TUndoCommands(TPrompts& prompts, QWidget* window);

  // Puts "Undo last save" and "Undo last move" in the menu.
  void AddTo(QMenu* menu);
  // Adds the Edit menu to the bar.
  void AddEditMenu(QMenuBar* bar);
  // Shows or hides the Undo button of the start state, and places it.
  void SetButtonVisible(bool visible);
  void SetButtonGeometry(const QRect& geometry);
  // Asked before any undo, which goes on only on true: the window's question about unsaved edits.
  void SetBeforeUndo(std::function<bool()> ready);

  // The journal has changed (a save, a move): the commands are named anew when a menu opens. The
  // journal is not read here, so that a save on a full journal does not wait for it.
  void Invalidate();
  // Takes back the steps of the history in the order given, after one question listing them; it
  // stops at the first step that is refused and says which and why. The history dialog's act.
  void TakeBack(const THistory& history, const std::vector<std::size_t>& steps, QWidget* parent);

 signals:
  // Files were put back by the command named `what` ("Undo save of 'Low Tide.mp3'").
  void Undone(const QString& what, const std::vector<TPutBack>& putBack);

 private:
  void EditUndo1Click();
  void EditRedo1Click();
  void UndoHistory1Click();
  void UndoLastSave1Click();
  void UndoLastMove1Click();
  void UndoLatest(const std::string& kind);
  // Takes back one step after asking `question`; `what` names the command.
  void TakeBackStep(const TUndoStep& step, const QString& what, const QString& question);
  bool Ready();
  // Reads the journal: Undo and Redo are named after their steps, and what has nothing to act on
  // is disabled. Each menu of the commands does it as it opens.
  void Refresh();

  // Each carries its name as object name; the button belongs to the window.
  QAction* EditUndo1 = nullptr;
  QAction* EditRedo1 = nullptr;
  QAction* UndoHistory1 = nullptr;
  QAction* UndoLastSave1 = nullptr;
  QAction* UndoLastMove1 = nullptr;
  QPushButton* btnUndo = nullptr;

  TPrompts& FPrompts;
  QWidget* FWindow;
  std::function<bool()> FReady;
};

}  // namespace sorrelwright
