// The main window's list commands: the two filters, the sort and the mover.
#include <QApplication>
#include <QLabel>

#include "file_mover.h"
#include "library/list_line.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "stored_settings.h"
#include "tag_panel.h"
#include "undo_commands.h"
#include "wait_cursor.h"
#include "window/file_list_model.h"
#include "window/main_window.h"

namespace sorrelwright {

namespace {

// A filter lets pending events through at every this many entries.
constexpr int kFilterEventStep = 50;

}  // namespace

void TfrmMain::menuitemSortClick() {
  if (!LeaveShownEntry()) return;
  TWaitCursor wait;
  QCoreApplication::processEvents();
  lbFiles->SortLines();
  ListChanged();
}

// The saved list follows the list after each save, skip, move and undo, so that a Quick Load
// resumes where the user left off; written whole in one step, and removed once the list is
// empty.
void TfrmMain::WriteListFile() {
  if (ListModel().Count() == 0) {
    (void)RemoveListFile(kListFileName);
  } else {
    (void)SaveListFile(kListFileName, ListModel().Lines());
  }
}

// After the list changed under it, the panel keeps the entry it shows, selected again at its new
// place; an entry no longer listed leaves the panel cleared.
void TfrmMain::ListChanged() {
  const int row = ShownRow();
  SelectShown();
  if (row >= 0 && !FCurrentFile.empty()) {
    lbCurrentFile->setText(PositionText(row + 1, ListModel().Count()));
    return;
  }
  ShowSelected();
}

void TfrmMain::RemoveFilesallreadyfixed1Click() {
  RunFilter(TListFilter::RemoveFixed);
}

void TfrmMain::Keeponlyfilesthathasversion1ID3information1Click() {
  RunFilter(TListFilter::KeepVersion1);
}

// Walks the list from its end, loading each file and testing it. The files are read into a track
// of their own, so that the window's track keeps the file the panel shows. The dropped
// entries are taken out in one step at the end, so a long list is not shifted once per entry;
// the position line counts them out as it goes.
void TfrmMain::RunFilter(TListFilter filter) {
  if (!LeaveShownEntry()) return;
  TWaitCursor wait;
  lbFiles->setEnabled(false);
  panInfo->hide();
  const int count = ListModel().Count();
  std::vector<bool> dropped(static_cast<std::size_t>(count), false);
  int remaining = count;
  TMP3File track;
  for (int i = count - 1; i >= 0; --i) {
    lbCurrentFile->setText(PositionText(i + 1, remaining));
    if (i % kFilterEventStep == 0) QCoreApplication::processEvents();
    try {
      track.Load(DecodeListLine(ListModel().Line(i)).FileName);
      if (FilterDrops(filter, track)) {
        dropped[static_cast<std::size_t>(i)] = true;
        --remaining;
      }
    } catch (...) {
      // The entry stays.
    }
  }
  if (remaining < count) {
    std::vector<std::string> kept;
    kept.reserve(static_cast<std::size_t>(remaining));
    for (int i = 0; i < count; ++i) {
      if (!dropped[static_cast<std::size_t>(i)]) kept.push_back(ListModel().Line(i));
    }
    lbFiles->SetLines(std::move(kept));
  }
  if (ListModel().Count() > 0) {
    lbFiles->SelectIndex(0);
    ShowSelected();
    panInfo->show();
  } else {
    ShowStartState();
  }
  lbFiles->setEnabled(true);
}

// The mover opens with the settings of its last run; the confirmation is always left to tick.
void TfrmMain::Save1Click() {
  if (!LeaveShownEntry()) return;
  menuitemSortClick();
  TfrmFileMover dialog(FPrompts, this);
  dialog.SetLines(ListModel().Lines());
  dialog.SetCodePages(FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  const TMoverSettings stored = StoredMoverSettings();
  dialog.SetMoveLayout(stored.Layout);
  dialog.SetMinFilesInFolder(stored.MinFilesInFolder);
  if (!stored.Root.isEmpty() && platform::FolderExists(PathFromQString(stored.Root)))
    dialog.SetRootPath(stored.Root);
  const int answer = dialog.exec();
  Undo->Invalidate();  // a move stopped part way was recorded too
  if (answer != QDialog::Accepted) {
    ListChanged();
    return;
  }
  StoreMoverSettings({dialog.MoveLayout(), dialog.MinFilesInFolder(), dialog.RootPath()});
  // The files that could not be moved stay listed, and the saved list follows.
  FShownLine.clear();
  lbFiles->SetLines(dialog.NotMoved());
  WriteListFile();
  if (ListModel().Count() == 0) {
    ClearPanel(QString());
    ShowStartState();
    return;
  }
  lbFiles->SelectIndex(0);
  ShowSelected();
}

}  // namespace sorrelwright
