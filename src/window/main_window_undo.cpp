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
#include "platform/file_queries.h"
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

// The files put back are listed at their place, the first of them shown. From the start state
// the saved list is shown with them, as a Quick Load shows it; a saved list that cannot be read
// is left as it is, and only said.
void TfrmMain::ShowPutBack(const QString& what, const std::vector<TPutBack>& putBack) {
  if (FFinder && !FFinder->Done) return;  // the search lists what it finds
  const bool listShown = btnStart->isHidden();
  std::vector<std::string> lines;
  if (listShown) {
    lines = ListModel().Lines();
  } else if (platform::FileExists(kListFileName) && LoadListFile(kListFileName, lines)) {
    lbProgress_Files->setText(what + QStringLiteral(": done; the saved list cannot be read"));
    return;
  }
  lines =
      ListWithPutBack(std::move(lines), putBack, FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  if (lines.empty()) {
    lbProgress_Files->setText(what + QStringLiteral(": done"));
    return;
  }
  lbFiles->SetLines(std::move(lines));
  if (!listShown) ShowListState(false);
  WriteListFile();
  const std::vector<std::string>& listed = ListModel().Lines();
  const auto first = std::find_if(listed.begin(), listed.end(), [&](const std::string& line) {
    return SplitListLine(line).FileName == putBack.front().To;
  });
  if (first != listed.end()) {
    lbFiles->SelectIndex(static_cast<int>(first - listed.begin()));
  } else {
    lbFiles->SelectIndex(std::max(ShownRow(), 0));
  }
  ShowSelected();
}

}  // namespace sorrelwright
