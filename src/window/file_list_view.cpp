#include "window/file_list_view.h"

#include "window/file_list_model.h"

namespace sorrelwright {

TFileListView::TFileListView(QWidget* parent)
    : QListView(parent), FModel(new TFileListModel(this)) {
  setUniformItemSizes(true);
  setModel(FModel);
  setItemDelegate(new TFileListDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection, not the current row: a mouse press makes a row current before it selects
  // it, and focus coming into the list makes a row current without selecting it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!FSelectingInCode) emit UserSelected();
  });
}

template <typename TChange>
void TFileListView::Quietly(TChange change) {
  FSelectingInCode = true;
  change();
  FSelectingInCode = false;
}

int TFileListView::SelectedIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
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

void TFileListView::SetLines(std::vector<std::string> lines) {
  Quietly([&] { FModel->SetLines(std::move(lines)); });
}

void TFileListView::SortLines() {
  Quietly([&] { FModel->SortLines(); });
}

void TFileListView::RemoveLine(int row) {
  Quietly([&] { FModel->RemoveLine(row); });
}

}  // namespace sorrelwright
