// The main window's commands on several selected entries: the fix of them all, and dropping
// them from the list.
#include <QLabel>
#include <algorithm>
#include <unordered_set>

#include "fix_dialog.h"
#include "library/list_line.h"
#include "save_bar.h"
#include "window/file_list_model.h"
#include "window/main_window.h"

namespace sorrelwright {

std::vector<std::string> TfrmMain::SelectedLines() const {
  std::vector<std::string> lines;
  for (const int row : lbFiles->SelectedRows()) lines.push_back(ListModel().Line(row));
  return lines;
}

// The files the selection lists, read and shown in a preview, saved when the user applies it;
// the saved ones leave the list as a saved entry does.
void TfrmMain::FixSelected1Click() {
  const std::vector<std::string> selected = SelectedLines();
  if (selected.empty()) {
    SayWhy(QStringLiteral("Nothing to fix: select entries in the list"));
    return;
  }
  // The shown file may be among them: its edits are saved or dropped first.
  if (!LeaveShownEntry()) return;
  const std::unordered_set<std::string> listed(ListModel().Lines().begin(),
                                               ListModel().Lines().end());
  std::vector<std::string> paths;
  for (const std::string& line : selected) {
    if (listed.contains(line)) paths.push_back(DecodeListLine(line).FileName);
  }
  TFixSettings settings;
  settings.NamingPattern = FNamingFormat;
  settings.Rename = panSave->RenameChecked();
  settings.KeepPictures = panSave->KeepPicturesChecked();
  TfrmFixSelected dialog(std::move(paths), settings,
                         {FCurrentTrack.CodePage, FCurrentTrack.V2CodePage}, this);
  dialog.exec();
  const std::unordered_set<std::string> saved(dialog.SavedPaths().begin(),
                                              dialog.SavedPaths().end());
  std::vector<std::string> done;
  for (const std::string& line : selected) {
    if (saved.contains(DecodeListLine(line).FileName)) done.push_back(line);
  }
  if (done.empty()) {
    ShowSelected();  // the shown file is read again: it may have been among the files
    return;
  }
  DropLines(done);
}

// Skip and Delete with several entries selected: every one of them leaves the list.
void TfrmMain::DropSelectedEntries() {
  const std::vector<std::string> selected = SelectedLines();
  if (!LeaveShownEntry()) return;
  DropLines(selected);
}

// Takes the lines off the list in one step; the entry after the first of them is shown.
void TfrmMain::DropLines(const std::vector<std::string>& lines) {
  const std::unordered_set<std::string> dropped(lines.begin(), lines.end());
  std::vector<int> rows;
  for (int row = 0; row < ListModel().Count(); ++row) {
    if (dropped.contains(ListModel().Line(row))) rows.push_back(row);
  }
  if (dropped.contains(FShownLine)) FShownLine.clear();
  if (!rows.empty()) lbFiles->RemoveRows(rows);
  WriteListFile();
  if (ListModel().Count() == 0) {
    ClearPanel(QString());
    ShowStartState();
    return;
  }
  const int first = rows.empty() ? 0 : rows.front();
  lbFiles->SelectIndex(std::min(first, ListModel().Count() - 1));
  ShowSelected();
}

}  // namespace sorrelwright
