// The main window's panel: showing the selected entry, Save and Skip, the code page choices and
// the naming dialog.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyleHints>
#include <algorithm>
#include <optional>

#include "code_page_choice.h"
#include "file_namer.h"
#include "journal_trim.h"
#include "library/list_line.h"
#include "library/list_reread.h"
#include "library/save_track.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "save_bar.h"
#include "stored_settings.h"
#include "tag_panel.h"
#include "undo_commands.h"
#include "wait_cursor.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/prompts.h"

namespace sorrelwright {

// A person selected an entry. Edits of the shown one are saved or dropped first, or the
// selection goes back to it.
void TfrmMain::lbFilesClick() {
  // Shift and Ctrl clicks extend the selection without a question; the panel stands for it.
  if (lbFiles->SelectedRows().size() > 1) {
    ShowSelection(SelectedLines());
    return;
  }
  const std::string chosen =
      SelectedIndex() < 0 ? std::string() : ListModel().Line(SelectedIndex());
  if (!LeaveShownEntry()) {
    SelectShown();
    return;
  }
  const auto lines = ListModel().Lines();
  const auto found = std::find(lines.begin(), lines.end(), chosen);
  lbFiles->SelectIndex(
      chosen.empty() || found == lines.end() ? -1 : static_cast<int>(found - lines.begin()));
  ShowSelected();
}

// Before the shown entry is left with ID3v2 boxes the user changed: Save (the entry then leaves
// the list, as after Save), Discard, or Cancel, which keeps the entry shown (false).
bool TfrmMain::LeaveShownEntry() {
  if (FCurrentFile.empty() || !panTags->IsEdited()) return true;
  if (!FSelectionLines.empty()) {
    return AskToSaveEdits(QStringLiteral("The ID3v2 fields of the %1 selected files were "
                                         "changed. Save the changes?")
                              .arg(FSelectionLines.size()),
                          [this] { return SaveSelection(); });
  }
  return AskToSaveEdits(QStringLiteral("The ID3v2 fields of\n%1\nwere changed. Save the changes?")
                            .arg(PathToQString(FCurrentFile)),
                        [this] { return SaveAndDropShown(); });
}

// The question about edits: Discard goes on (true), Cancel stays (false), Save goes on once
// `save` succeeded.
bool TfrmMain::AskToSaveEdits(const QString& text, const std::function<bool()>& save) {
  switch (FPrompts.AskUnsaved(this, text)) {
    case TUnsavedAnswer::Discard:
      return true;
    case TUnsavedAnswer::Cancel:
      return false;
    case TUnsavedAnswer::Save:
      break;
  }
  return save();
}

// Saves the shown entry from the question about its edits; it then leaves the list, as after
// Save.
bool TfrmMain::SaveAndDropShown() {
  if (!SaveShown()) return false;
  const int row = ShownRow();
  FShownLine.clear();
  FCurrentFile.clear();
  lbFiles->RemoveLine(row);
  WriteListFile();
  return true;
}

// The panel shows the selected entry: its file, or, when its file has gone, no file (Skip can
// still drop the entry); with nothing selected it is cleared and Save and Skip are off.
void TfrmMain::ShowSelected() {
  FShownSince.start();
  FSelectionLines.clear();
  const int selected = SelectedIndex();
  if (selected < 0) {
    FShownLine.clear();
    ClearPanel(QStringLiteral("No entry selected: click one in the list"));
    return;
  }
  FShownLine = ListModel().Line(selected);
  const TListItem item = DecodeListLine(FShownLine);
  const QString position = PositionText(selected + 1, ListModel().Count());
  if (!platform::FileExists(item.FileName)) {
    ClearPanel(position + QStringLiteral(": the file has gone: ") + PathToQString(item.FileName));
    panSave->EnableCommands(false, true);
    return;
  }
  FCurrentFile = item.FileName;
  ShowPosition(position);
  FCurrentTrack.Load(FCurrentFile);
  panTags->setEnabled(true);
  FillPanel();
  panSave->EnableCommands(panTags->HasArtistAndTitle(), true);
}

void TfrmMain::ClearPanel(const QString& why) {
  FCurrentFile.clear();
  FSelectionLines.clear();
  TMP3File empty;
  empty.CodePage = FCurrentTrack.CodePage;
  empty.V2CodePage = FCurrentTrack.V2CodePage;
  FCurrentTrack = std::move(empty);
  panTags->ShowTrack(FCurrentTrack);
  panTags->setEnabled(false);
  panSave->ShowNewFileName(QString());
  panSave->ShowCodePageHint(QString());
  panSave->ShowSaveDrops({});
  panSave->EnableCommands(false, false);
  ShowPosition(why);
}

// The row of the shown entry in the list as it stands; -1 when it is no longer listed.
int TfrmMain::ShownRow() const {
  if (FShownLine.empty()) return -1;
  const std::vector<std::string>& lines = ListModel().Lines();
  const auto found = std::find(lines.begin(), lines.end(), FShownLine);
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

bool TfrmMain::ActsTooSoon() const {
  return FShownSince.isValid() &&
         FShownSince.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// A command that cannot act says so on the position line, where the user looks.
void TfrmMain::SayWhy(const QString& why) {
  lbCurrentFile->setText(why);
}

void TfrmMain::FillPanel() {
  panTags->ShowTrack(FCurrentTrack);
  panSave->ShowCodePageHint(CodePageHint(FCurrentFile, FCurrentTrack.CodePage));
  ShowTargetName();
  panSave->ShowSaveDrops(FCurrentFile);
}

// Saves the file the panel shows, once, and moves on to the next entry.
void TfrmMain::btnSaveClick() {
  if (ActsTooSoon() || FCurrentFile.empty()) return;
  if (!FSelectionLines.empty()) {
    SaveSelection();
    return;
  }
  if (SaveShown()) DropShownEntry();
}

// Saves the panel's ID3v2 fields to the shown file; false, with the reason shown, when the file
// was not written.
bool TfrmMain::SaveShown() {
  if (!platform::FileExists(FCurrentFile)) {
    SayWhy(QStringLiteral("Not saved: the file has gone: ") + PathToQString(FCurrentFile));
    return false;
  }
  std::optional<TWaitCursor> wait(std::in_place);
  TSaveRequest request;
  request.Path = FCurrentFile;
  request.NamingPattern = FNamingFormat;
  request.Rename = panSave->RenameChecked();
  request.KeepPictures = panSave->KeepPicturesChecked();
  request.KeepFrames = panSave->KeepFramesChecked();
  const TJournal journal = TJournal::ForUser();
  request.Journal = &journal;
  request.Fields = panTags->V2Fields();
  const TSaveResult result = SaveTrack(request, FCurrentTrack);
  TrimJournalInBackground(journal);
  Undo->Invalidate();
  FCurrentFile = result.Path;
  // The boxes are modal; the pointer is the normal one while they are up.
  wait.reset();
  if (!result.Saved) {
    if (!result.RenameError.empty())
      FPrompts.ShowError(this, ToQString(RenameErrorMessage(result)));
    FPrompts.ShowError(this, ToQString(SaveErrorMessage(result)));
    return false;
  }
  if (!result.RenameError.empty()) {
    FPrompts.ShowError(this, ToQString(RenameErrorMessage(result)) +
                                 QStringLiteral("\r\nThe tag was saved; the file keeps its name."));
  }
  FSaveNote = request.Rename ? NumberedNameNote(request, result) : QString();
  return true;
}

// When the name the pattern gives was taken and the file got a numbered one, the position line
// says so once the next entry shows.
QString TfrmMain::NumberedNameNote(const TSaveRequest& request, const TSaveResult& result) {
  if (!result.RenameError.empty() || result.Path == request.Path) return {};
  const std::string wanted =
      UnnumberedTargetName(request.NamingPattern, NamingFieldsOf(request.Fields), request.Path);
  if (result.Path == wanted) return {};
  return QStringLiteral("Tag saved; the file is named \"%1\", as \"%2\" is taken")
      .arg(PathToQString(platform::FileNamePart(result.Path)),
           PathToQString(platform::FileNamePart(wanted)));
}

// The position line, with the note of the last save when there is one; the note shows once,
// with the next entry (or on the start state when none is left).
void TfrmMain::ShowPosition(const QString& text) {
  if (FSaveNote.isEmpty() || text.isEmpty()) {
    lbCurrentFile->setText(text);
    return;
  }
  lbCurrentFile->setText(text + QStringLiteral(" — ") + FSaveNote);
  FSaveNote.clear();
}

// Takes the shown entry off the list, once, and shows the entry that takes its place.
void TfrmMain::btnSkipClick() {
  if (ActsTooSoon()) return;
  if (lbFiles->SelectedRows().size() > 1) {
    DropSelectedEntries();
    return;
  }
  if (ShownRow() < 0) {
    SayWhy(QStringLiteral("Nothing to skip: click an entry in the list"));
    return;
  }
  const int row = ShownRow();
  if (!LeaveShownEntry()) return;
  if (ShownRow() < 0) {  // saved from the question, and off the list already
    lbFiles->SelectIndex(std::min(row, ListModel().Count() - 1));
    if (ListModel().Count() == 0) ShowStartState();
    ShowSelected();
    return;
  }
  DropShownEntry();
}

void TfrmMain::DropShownEntry() {
  const int row = ShownRow();
  if (row < 0) return;
  FShownLine.clear();
  lbFiles->RemoveLine(row);
  WriteListFile();
  if (ListModel().Count() == 0) {
    ClearPanel(QString());
    ShowStartState();
    return;
  }
  lbFiles->SelectIndex(std::min(row, ListModel().Count() - 1));
  ShowSelected();
}

// Either code page choice: the list and the panel are read again in the code pages chosen.
void TfrmMain::cbCodePageChange() {
  const TCodePage chosen = panSave->ChosenCodePage();
  const TCodePage v2Chosen = panSave->ChosenV2CodePage();
  if (chosen == FCurrentTrack.CodePage && v2Chosen == FCurrentTrack.V2CodePage) return;
  FCurrentTrack.CodePage = chosen;
  FCurrentTrack.V2CodePage = v2Chosen;
  StoreCodePage(chosen);
  StoreV2CodePage(v2Chosen);
  const TWaitCursor wait;
  const int selected = SelectedIndex();
  std::vector<std::string> lines = ListModel().Lines();
  RereadListLines(lines, FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  lbFiles->SetLines(std::move(lines));
  lbFiles->SelectIndex(selected);
  ShowSelected();
}

std::string TfrmMain::BuildTargetName(std::string_view pattern,
                                      const std::string& currentPath) const {
  return ::sorrelwright::BuildTargetName(pattern, NamingFieldsOf(panTags->V2Fields()), currentPath);
}

// The name part of the shown file's target, whether or not the file is still there.
void TfrmMain::ShowTargetName() {
  panSave->ShowNewFileName(
      PathToQString(platform::FileNamePart(BuildTargetName(FNamingFormat, FCurrentFile))));
}

void TfrmMain::UpdateNewFileName() {
  if (platform::FileExists(FCurrentFile)) {
    ShowTargetName();
  } else {
    panSave->ShowNewFileName(QString::fromLatin1(kFileMoved));
  }
}

// The dialog previews the shown file's name from the values the panel shows.
void TfrmMain::lbNewFileNameClick() {
  TfrmFileNamer dialog(this);
  if (!FCurrentFile.empty()) dialog.PreviewFor(NamingFieldsOf(panTags->V2Fields()), FCurrentFile);
  dialog.SetPattern(ToQString(FNamingFormat));
  if (dialog.exec() != QDialog::Accepted) return;
  FNamingFormat = ToStdString(dialog.Pattern());
  StoreNamingFormat(FNamingFormat);
  // Shows the computed name even when the file has gone; the next edit says so.
  ShowTargetName();
}

}  // namespace sorrelwright
