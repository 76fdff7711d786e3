// TFileListView: the main window's list box over a TFileListModel, drawn by TFileListDelegate.
// Shift and Ctrl clicks (and Ctrl+A) select several entries.
// It reports a selection (UserSelected) only when a person made it: the changes the window
// makes itself — selecting a row, replacing, sorting or removing lines — select quietly.
#pragma once

#include <QListView>
#include <string>
#include <vector>

namespace sorrelwright {

class TFileListModel;

class TFileListView : public QListView {
  Q_OBJECT

 public:
  explicit TFileListView(QWidget* parent);

  TFileListModel& Model() const { return *FModel; }
  // The selected row, -1 for none; the first of them when several are selected.
  int SelectedIndex() const;
  // Every selected row, in the list's order.
  std::vector<int> SelectedRows() const;
  // Selects the row, or nothing for an index out of range.
  void SelectIndex(int index);
  // Selects these rows (in the list's order, within range) and nothing else.
  void SelectRows(const std::vector<int>& rows);
  void SetLines(std::vector<std::string> lines);
  void SortLines();
  void RemoveLine(int row);
  // Takes these rows (in the list's order) off the list in one step.
  void RemoveRows(const std::vector<int>& rows);

 signals:
  void UserSelected();

 private:
  template <typename TChange>
  void Quietly(TChange change);

  TFileListModel* FModel;
  // Set while the window changes the selection itself, which is not a person's choice.
  bool FSelectingInCode = false;
};

}  // namespace sorrelwright
