/*
 * Shows the file list and keeps selections made by the user apart from those made by code. Methods
 * that change the lines or the selection do so through Quietly, whose flag the selectionChanged
 * handler tests before it emits UserSelected. The lines themselves live in the model, and rows are
 * indexes into them.
 */
#include "window/file_list_view.h"

#include <algorithm>

#include "window/file_list_model.h"

namespace sorrelwright {

TFileListView::TFileListView(QWidget* parent)
    : QListView(parent), FModel(new TFileListModel(this)) {
  setUniformItemSizes(true);
  // Has to come before the connection below: setModel gives the view a new selection model, and
  // the handler must be attached to that one.
  setModel(FModel);
  setItemDelegate(new TFileListDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection, not the current row: a mouse press makes a row current before it selects
  // it, and focus coming into the list makes a row current without selecting it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!FSelectingInCode) emit UserSelected();
  });
}

template <typename TChange>
void TFileListView::Quietly(TChange change) {
  // The handler runs while change() does, so the flag covers it. Calls must not be nested, as the
  // inner one would clear the flag too early.
  FSelectingInCode = true;
  change();
  FSelectingInCode = false;
}

int TFileListView::SelectedIndex() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> TFileListView::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // selectedRows promises no order. Sorting makes front() the topmost row for SelectedIndex and
  // gives the ascending order RemoveRows needs.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFileListView::SelectIndex(int index) {
  Quietly([&] {
    if (index >= 0 && index < FModel->Count()) {
      selectionModel()->setCurrentIndex(FModel->index(index), QItemSelectionModel::ClearAndSelect);
    } else {
      selectionModel()->clear();
    }
  });
}

void TFileListView::SelectRows(const std::vector<int>& rows) {
  if (rows.size() < 2) return SelectIndex(rows.empty() ? -1 : rows.front());
  QItemSelection selection;
  for (const int row : rows) selection.select(FModel->index(row), FModel->index(row));
  Quietly([&] {
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate makes the first row current without touching the selection just made.
    selectionModel()->setCurrentIndex(FModel->index(rows.front()), QItemSelectionModel::NoUpdate);
  });
}

void TFileListView::SetLines(std::vector<std::string> lines) {
  Quietly([&] { FModel->SetLines(std::move(lines)); });
}

void TFileListView::SortLines() {
  Quietly([&] { FModel->SortLines(); });
}

void TFileListView::RemoveLine(int row) {
  Quietly([&] { FModel->RemoveLine(row); });
}

void TFileListView::RemoveRows(const std::vector<int>& rows) {
  std::vector<std::string> kept;
  kept.reserve(FModel->Lines().size() - rows.size());
  auto next = rows.begin();
  for (int row = 0; row < FModel->Count(); ++row) {
    if (next != rows.end() && *next == row) {
      ++next;
    } else {
      kept.push_back(FModel->Line(row));
    }
  }
  SetLines(std::move(kept));
}

}  // namespace sorrelwright
