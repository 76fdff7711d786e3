// TfrmMain: the list's pop-up menu and its commands (sort, the two filters) and Skip.
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>

#include "library/list_line.h"
#include "library/list_order.h"
#include "library/track.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/wait_cursor.h"

namespace sorrelwright {

namespace {

// A filter lets pending events through at every this many entries.
constexpr int kFilterEventStep = 50;

QString PositionText(int number, int count) {
  return QStringLiteral("%1 of %2").arg(number).arg(count);
}

}  // namespace

void TfrmMain::BuildListMenu() {
  popMenuFileList = new QMenu(this);
  popMenuFileList->setObjectName(QStringLiteral("popMenuFileList"));
  const auto addItem = [this](const char* name, const QString& caption) {
    QAction* item = popMenuFileList->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
  };
  RemoveFilesallreadyfixed1 =
      addItem("RemoveFilesallreadyfixed1",
              QStringLiteral("Remove Files all ready fixed by \"Sorrelwright\""));
  Keeponlyfilesthathasversion1ID3information1 =
      addItem("Keeponlyfilesthathasversion1ID3information1",
              QStringLiteral("Keep only files that has version 1 ID3 information"));
  menuitemSort = addItem("menuitemSort", QStringLiteral("Sort"));
  Save1 = addItem("Save1", QStringLiteral("Move Files"));

  connect(RemoveFilesallreadyfixed1, &QAction::triggered, this,
          &TfrmMain::RemoveFilesallreadyfixed1Click);
  connect(Keeponlyfilesthathasversion1ID3information1, &QAction::triggered, this,
          &TfrmMain::Keeponlyfilesthathasversion1ID3information1Click);
  connect(menuitemSort, &QAction::triggered, this, &TfrmMain::menuitemSortClick);
  connect(Save1, &QAction::triggered, this, &TfrmMain::Save1Click);
  connect(lbFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    popMenuFileList->popup(lbFiles->viewport()->mapToGlobal(position));
  });
}

void TfrmMain::menuitemSortClick() {
  TWaitCursor wait;
  QCoreApplication::processEvents();
  FSelectingInCode = true;
  FListModel->SortLines();
  FSelectingInCode = false;
}

void TfrmMain::RemoveFilesallreadyfixed1Click() {
  RunFilter(TListFilter::RemoveFixed);
}

void TfrmMain::Keeponlyfilesthathasversion1ID3information1Click() {
  RunFilter(TListFilter::KeepVersion1);
}

// Walks the list from its end, loading each file and testing it. The files are read into a track
// of their own, so that CurrentTrack keeps the file the panel shows. The dropped
// entries are taken out in one step at the end, so a long list is not shifted once per entry;
// the position line counts them out as it goes.
void TfrmMain::RunFilter(TListFilter filter) {
  TWaitCursor wait;
  lbFiles->setEnabled(false);
  panInfo->hide();
  const int count = FListModel->Count();
  std::vector<bool> dropped(static_cast<std::size_t>(count), false);
  int remaining = count;
  TMP3File track;
  for (int i = count - 1; i >= 0; --i) {
    lbCurrentFile->setText(PositionText(i + 1, remaining));
    if (i % kFilterEventStep == 0) QCoreApplication::processEvents();
    try {
      track.Load(DecodeListLine(FListModel->Line(i)).FileName);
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
      if (!dropped[static_cast<std::size_t>(i)]) kept.push_back(FListModel->Line(i));
    }
    SetListLines(std::move(kept));
  }
  if (FListModel->Count() > 0) {
    SelectIndex(0);
    lbFilesClick();
    panInfo->show();
  } else {
    ShowStartState();
  }
  lbFiles->setEnabled(true);
}

void TfrmMain::btnSkipClick() {
  const int k = SelectedIndex();
  if (k < 0) return;
  FCurrentFile.clear();
  FSelectingInCode = true;
  FListModel->RemoveLine(k);
  FSelectingInCode = false;
  if (FListModel->Count() == 0) {
    ShowStartState();
  } else {
    SelectIndex(std::min(k, FListModel->Count() - 1));
  }
  lbFilesClick();
}

}  // namespace sorrelwright
