// The main window's commands on several selected entries: the panel standing for them all (a
// value typed into an ID3v2 box is set on each by Save), the fix of them all, and dropping them
// from the list.
#include <QLabel>
#include <QProgressDialog>
#include <algorithm>
#include <unordered_set>

#include "fix_dialog.h"
#include "fix_preview_model.h"
#include "journal_trim.h"
#include "library/list_line.h"
#include "platform/file_queries.h"
#include "qt_text.h"
#include "save_bar.h"
#include "tag_panel.h"
#include "text/text.h"
#include "undo_commands.h"
#include "wait_cursor.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

// Up to this many selected files are read to tell which fields they share; with more, every box
// reads "<different>" (a selection of a whole collection is not read on a click).
constexpr std::size_t kSelectionReadLimit = 2000;
// At most this many problems are named in a message; the rest are counted.
constexpr qsizetype kNamedProblems = 10;

QString ProblemsText(const QStringList& problems) {
  QString text = problems.mid(0, kNamedProblems).join(QLatin1Char('\n'));
  if (problems.size() > kNamedProblems)
    text += QStringLiteral("\n... and %1 more").arg(problems.size() - kNamedProblems);
  return text;
}

// The fields where the files' ID3v2 values differ from `shown`; every field for a file that
// cannot be read.
TTagPanel::TFieldFlags DifferingFields(const std::vector<std::string>& lines,
                                       const TSaveFields& shown, TMP3File& track) {
  TTagPanel::TFieldFlags differs{};
  if (lines.size() > kSelectionReadLimit) {
    differs.fill(true);
    return differs;
  }
  for (const std::string& line : lines) {
    TSaveFields fields;
    try {
      track.Load(DecodeListLine(line).FileName);
      fields = TTagPanel::ShownFields(track.V2Tag);
    } catch (...) {
      differs.fill(true);
      return differs;
    }
    for (const TFixField field : kFixFields) {
      if (FieldOf(fields, field) != FieldOf(shown, field))
        differs[static_cast<std::size_t>(field)] = true;
    }
  }
  return differs;
}

}  // namespace

// Several entries selected: the panel shows the one it showed when that is among them, else the
// first of them, and its ID3v2 boxes stand for them all.
void TfrmMain::ShowSelection(std::vector<std::string> lines) {
  if (std::find(lines.begin(), lines.end(), FShownLine) == lines.end()) {
    if (!LeaveShownEntry()) {
      SelectShown();
      return;
    }
    ShowSelected();
  }
  if (FCurrentFile.empty()) return;
  const TWaitCursor wait;
  TMP3File track;
  track.CodePage = FCurrentTrack.CodePage;
  track.V2CodePage = FCurrentTrack.V2CodePage;
  const TSaveFields shown = TTagPanel::ShownFields(FCurrentTrack.V2Tag);
  panTags->ShowSelection(shown, DifferingFields(lines, shown, track));
  const auto count = static_cast<qsizetype>(lines.size());
  FSelectionLines = std::move(lines);
  panSave->ShowNewFileName(QStringLiteral("(each file after its own values)"));
  panSave->EnableCommands(true, true);
  ShowPosition(QStringLiteral("%1 entries selected: Save sets the values typed into the ID3v2 "
                              "boxes on all of them")
                   .arg(count));
}

// The selection goes back to what the panel shows: its entry, or the entries it stands for.
void TfrmMain::SelectShown() {
  if (FSelectionLines.empty()) return lbFiles->SelectIndex(ShownRow());
  const std::unordered_set<std::string> lines(FSelectionLines.begin(), FSelectionLines.end());
  std::vector<int> rows;
  for (int row = 0; row < ListModel().Count(); ++row) {
    if (lines.contains(ListModel().Line(row))) rows.push_back(row);
  }
  lbFiles->SelectRows(rows);
}

// Sets the fields typed into the ID3v2 boxes on every selected file and saves each as Save saves
// one: the other fields keep the file's own values, the file is named after its own values.
// The saves are one step of the undo history; the saved entries leave the list. False when no
// file was saved.
bool TfrmMain::SaveSelection() {
  const TTagPanel::TFieldFlags edited = panTags->EditedFields();
  const std::vector<std::string> lines = FSelectionLines;
  const auto count = static_cast<int>(lines.size());
  QStringList names;
  for (const TFixField field : kFixFields) {
    if (edited[static_cast<std::size_t>(field)]) names << FixFieldCaption(field);
  }
  if (names.isEmpty()) {
    SayWhy(QStringLiteral("Nothing to save: type a value into an ID3v2 box to set it on the %1 "
                          "selected files")
               .arg(count));
    return false;
  }
  if (!FPrompts.Ask(this, QStringLiteral("Set %1 on the %2 selected files and save them?")
                              .arg(names.join(QStringLiteral(", ")))
                              .arg(count))) {
    return false;
  }
  const TSaveFields typed = panTags->V2Fields();
  const TJournal journal = TJournal::ForUser();
  TSaveRequest request;
  request.NamingPattern = FNamingFormat;
  request.Rename = panSave->RenameChecked();
  request.KeepPictures = panSave->KeepPicturesChecked();
  request.KeepFrames = panSave->KeepFramesChecked();
  request.Journal = &journal;
  request.JournalGroup = NewRunId();
  TMP3File track;
  track.CodePage = FCurrentTrack.CodePage;
  track.V2CodePage = FCurrentTrack.V2CodePage;
  QProgressDialog progress(QStringLiteral("Saving the selected files..."), QStringLiteral("Stop"),
                           0, count, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  std::vector<std::string> saved;
  QStringList problems;
  int reached = 0;
  for (; reached < count && !progress.wasCanceled(); ++reached) {
    progress.setValue(reached);
    request.Path = DecodeListLine(lines[static_cast<std::size_t>(reached)]).FileName;
    if (!platform::FileExists(request.Path)) {
      problems << QStringLiteral("'%1': the file has gone").arg(PathToQString(request.Path));
      continue;
    }
    track.Load(request.Path);
    request.Fields = TTagPanel::ShownFields(track.V2Tag);
    for (const TFixField field : kFixFields) {
      if (edited[static_cast<std::size_t>(field)])
        FieldOf(request.Fields, field) = FieldOf(typed, field);
    }
    if (IsBlank(request.Fields.Artist) || IsBlank(request.Fields.Title)) {
      problems << QStringLiteral("'%1': no artist or no title, not saved")
                      .arg(PathToQString(request.Path));
      continue;
    }
    const TSaveResult result = SaveTrack(request, track);
    if (!result.Saved) problems << ToQString(SaveErrorMessage(result));
    if (result.Saved) saved.push_back(lines[static_cast<std::size_t>(reached)]);
    if (!result.RenameError.empty()) {
      problems << ToQString(RenameErrorMessage(result)) +
                      QStringLiteral(" The tag was saved; the file keeps its name.");
    }
  }
  progress.setValue(count);
  TrimJournalInBackground(journal);
  Undo->Invalidate();
  FSaveNote = QStringLiteral("Saved %1 of %2 files").arg(saved.size()).arg(count);
  if (reached < count) {
    FSaveNote += QStringLiteral("; stopped, %1 not reached and untouched").arg(count - reached);
  }
  if (!problems.isEmpty()) FPrompts.ShowError(this, FSaveNote + ":\n" + ProblemsText(problems));
  if (saved.empty()) return false;
  FSelectionLines.clear();
  DropLines(saved);
  return true;
}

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
  settings.KeepFrames = panSave->KeepFramesChecked();
  TfrmFixSelected dialog(std::move(paths), settings,
                         {FCurrentTrack.CodePage, FCurrentTrack.V2CodePage}, this);
  dialog.exec();
  Undo->Invalidate();  // the fix, or the part of it done before Stop, is a step to undo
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
