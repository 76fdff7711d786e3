// TfrmMain: saving the shown track, the naming dialog behind the new file name, and the mover.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <optional>

#include "library/list_line.h"
#include "library/save_track.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/file_list_model.h"
#include "window/file_mover.h"
#include "window/file_namer.h"
#include "window/main_window.h"
#include "window/prompts.h"
#include "window/qt_text.h"
#include "window/stored_settings.h"
#include "window/wait_cursor.h"

namespace sorrelwright {

void TfrmMain::btnSaveClick() {
  std::optional<TWaitCursor> wait(std::in_place);
  QCoreApplication::processEvents();
  if (SelectedIndex() < 0 || !platform::FileExists(FCurrentFile)) return;

  TSaveRequest request;
  request.Path = FCurrentFile;
  request.NamingPattern = NamingFormat;
  request.Rename = cbRenameFile->isChecked();
  request.KeepPictures = cbKeepPictures->isChecked();
  const TJournal journal = TJournal::ForUser();
  request.Journal = &journal;
  request.Fields = {ToStdString(edTitle_v2->text()),        ToStdString(edArtist_v2->text()),
                    ToStdString(edAlbum_v2->text()),        ToStdString(edYear_v2->text()),
                    ToStdString(cbGenre_v2->currentText()), ToStdString(edTrack_v2->text())};
  const TSaveResult result = SaveTrack(request, CurrentTrack);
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

void TfrmMain::lbNewFileNameMouseEnter() {
  QPalette palette = lbNewFileName->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  lbNewFileName->setPalette(palette);
  QFont font = lbNewFileName->font();
  font.setUnderline(true);
  lbNewFileName->setFont(font);
}

void TfrmMain::lbNewFileNameMouseLeave() {
  lbNewFileName->setPalette(QPalette());
  QFont font = lbNewFileName->font();
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  lbNewFileName->setFont(font);
}

void TfrmMain::lbNewFileNameClick() {
  TfrmFileNamer dialog(this);
  dialog.edNaming->setText(ToQString(NamingFormat));
  if (dialog.exec() != QDialog::Accepted) return;
  NamingFormat = ToStdString(dialog.edNaming->text());
  StoreNamingFormat(NamingFormat);
  // Shows the computed name even when the file has gone; the next edit says so.
  lbNewFileName->setText(
      PathToQString(platform::FileNamePart(BuildTargetName(NamingFormat, FCurrentFile))));
}

// The mover opens with the settings of its last run; the confirmation is always left to tick.
void TfrmMain::Save1Click() {
  menuitemSortClick();
  TfrmFileMover dialog(FPrompts, this);
  dialog.FLines = FListModel->Lines();
  const TMoverSettings stored = StoredMoverSettings();
  dialog.SetMoveLayout(stored.Layout);
  dialog.edMinFilesInFolder->setValue(stored.MinFilesInFolder);
  if (!stored.Root.isEmpty() && platform::FolderExists(PathFromQString(stored.Root)))
    dialog.edRootPath->setText(stored.Root);
  if (dialog.exec() != QDialog::Accepted) return;
  StoreMoverSettings(
      {dialog.MoveLayout(), dialog.edMinFilesInFolder->value(), dialog.edRootPath->text()});
  ShowStartState();
  (void)RemoveListFile(kListFileName);
}

// The label behaves like a link: underlined in the link colour under the mouse, and a click
// opens the naming dialog.
bool TfrmMain::NewFileNameEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      lbNewFileNameMouseEnter();
      return false;
    case QEvent::Leave:
      lbNewFileNameMouseLeave();
      return false;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
          lbNewFileName->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        lbNewFileNameClick();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace sorrelwright
