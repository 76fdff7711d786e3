// The main window's panel: showing the selected entry, Save and Skip, the code page choices and
// the naming dialog.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "library/list_line.h"
#include "library/list_reread.h"
#include "library/save_track.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/code_page_choice.h"
#include "window/file_list_model.h"
#include "window/file_namer.h"
#include "window/main_window.h"
#include "window/prompts.h"
#include "window/qt_text.h"
#include "window/save_bar.h"
#include "window/stored_settings.h"
#include "window/tag_panel.h"
#include "window/wait_cursor.h"

namespace sorrelwright {

void TfrmMain::lbFilesClick() {
  const int selected = SelectedIndex();
  if (selected < 0) {
    panInfo->hide();
    return;
  }
  panInfo->show();
  const TListItem item = DecodeListLine(ListModel().Line(selected));
  if (!platform::FileExists(item.FileName)) return;
  FCurrentFile = item.FileName;
  lbCurrentFile->setText(PositionText(selected + 1, ListModel().Count()));
  FCurrentTrack.Load(FCurrentFile);
  FillPanel();
}

void TfrmMain::FillPanel() {
  panTags->ShowTrack(FCurrentTrack);
  panSave->ShowCodePageHint(CodePageHint(FCurrentFile, FCurrentTrack.CodePage));
  ShowTargetName();
  panSave->ShowSaveDrops(FCurrentFile);
}

void TfrmMain::btnSaveClick() {
  std::optional<TWaitCursor> wait(std::in_place);
  QCoreApplication::processEvents();
  if (SelectedIndex() < 0 || !platform::FileExists(FCurrentFile)) return;

  TSaveRequest request;
  request.Path = FCurrentFile;
  request.NamingPattern = FNamingFormat;
  request.Rename = panSave->RenameChecked();
  request.KeepPictures = panSave->KeepPicturesChecked();
  const TJournal journal = TJournal::ForUser();
  request.Journal = &journal;
  request.Fields = panTags->V2Fields();
  const TSaveResult result = SaveTrack(request, FCurrentTrack);
  FCurrentFile = result.Path;
  // The boxes are modal; the pointer is the normal one while they are up.
  wait.reset();
  if (!result.RenameError.empty()) FPrompts.ShowError(this, ToQString(RenameErrorMessage(result)));
  if (!result.Saved) {
    FPrompts.ShowError(this, ToQString(SaveErrorMessage(result)));
    return;
  }
  btnSkipClick();
}

void TfrmMain::btnSkipClick() {
  const int k = SelectedIndex();
  if (k < 0) return;
  FCurrentFile.clear();
  lbFiles->RemoveLine(k);
  if (ListModel().Count() == 0) {
    ShowStartState();
  } else {
    lbFiles->SelectIndex(std::min(k, ListModel().Count() - 1));
  }
  lbFilesClick();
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
  if (selected >= 0) lbFilesClick();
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

void TfrmMain::lbNewFileNameClick() {
  TfrmFileNamer dialog(this);
  dialog.edNaming->setText(ToQString(FNamingFormat));
  if (dialog.exec() != QDialog::Accepted) return;
  FNamingFormat = ToStdString(dialog.edNaming->text());
  StoreNamingFormat(FNamingFormat);
  // Shows the computed name even when the file has gone; the next edit says so.
  ShowTargetName();
}

}  // namespace sorrelwright
