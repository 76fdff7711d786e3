// The main window's undo: the menu bar with the Edit menu, and the list after an undo put files
// back.
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>

#include "library/list_line.h"
#include "list_put_back.h"
#include "named.h"
#include "undo_commands.h"
#include "window/file_list_model.h"
#include "window/main_window.h"

namespace sorrelwright {

void TfrmMain::BuildUndoControls() {
  Undo = new TUndoCommands(FPrompts, this);
  Undo->SetButtonGeometry(QRect(10, kMenuBarHeight + 80, 75, 25));
  // Edits of the shown entry are saved or dropped before an undo changes files under them.
  Undo->SetBeforeUndo([this] { return LeaveShownEntry(); });
  popMenuFileList->addSeparator();
  Undo->AddTo(popMenuFileList);
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  MainMenu1->setFixedHeight(kMenuBarHeight);
  Undo->AddEditMenu(MainMenu1);
  layout()->setMenuBar(MainMenu1);
  connect(Undo, &TUndoCommands::Undone, this, &TfrmMain::ShowPutBack);
}

void TfrmMain::ShowPutBack(const QString& what, const std::vector<TPutBack>& putBack) {
  if (!btnStart->isHidden()) {
    // Only a shown list is written: the start state shows none, and the saved one stays.
    lbProgress_Files->setText(what + QStringLiteral(": done"));
    return;
  }
  lbFiles->SetLines(ListWithPutBack(ListModel().Lines(), putBack, FCurrentTrack.CodePage,
                                    FCurrentTrack.V2CodePage));
  WriteListFile();
  const std::vector<std::string>& lines = ListModel().Lines();
  const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return SplitListLine(line).FileName == putBack.front().To;
  });
  lbFiles->SelectIndex(first == lines.end() ? ShownRow() : static_cast<int>(first - lines.begin()));
  ShowSelected();
}

}  // namespace sorrelwright
