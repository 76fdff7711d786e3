// The undo commands: "Undo last save" (also Ctrl+Z anywhere in the window) and "Undo last move",
// in the list's menu and behind the Undo button of the start state. Each undoes the latest run
// of its kind recorded in the user's journal, once the user has seen which files it takes back.
#pragma once

#include <QObject>
#include <string_view>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace sorrelwright {

class TPrompts;

class TUndoCommands : public QObject {
  Q_OBJECT

 public:
  TUndoCommands(TPrompts& prompts, QWidget* window);

  // Puts "Undo last save" and "Undo last move" in the menu.
  void AddTo(QMenu* menu) const;
  // Shows or hides the Undo button of the start state.
  void SetButtonVisible(bool visible);

 signals:
  // Every file of the latest run of `what` ("save" or "move") was taken back.
  void Undone(const QString& what);

 private:
  void UndoLastSave1Click();
  void UndoLastMove1Click();
  void UndoLatest(std::string_view kind);

  // Each carries its name as object name; the button belongs to the window.
  QAction* UndoLastSave1 = nullptr;
  QAction* UndoLastMove1 = nullptr;
  QPushButton* btnUndo = nullptr;

  TPrompts& FPrompts;
  QWidget* FWindow;
};

}  // namespace sorrelwright
