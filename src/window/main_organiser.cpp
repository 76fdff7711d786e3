// TfrmMain: Save, the naming pattern dialog behind the new-file-name label, and "Move Files".
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
#include "window/wait_cursor.h"

namespace sorrelwright {

namespace {

// Passes the label's mouse events to the window's handlers.
class TLinkLabelEvents : public QObject {
 public:
  TLinkLabelEvents(TfrmMain& window, QObject* parent) : QObject(parent), FWindow(window) {}

 protected:
  // Enter and Leave still go on to the base class after being forwarded, so the label handles them
  // as usual; a release is consumed by returning true and stops here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
        FWindow.lbNewFileNameMouseEnter();
        break;
      case QEvent::Leave:
        FWindow.lbNewFileNameMouseLeave();
        break;
      case QEvent::MouseButtonRelease:
        FWindow.lbNewFileNameClick();
        return true;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Held by reference, so the window has to outlive this filter.
  TfrmMain& FWindow;
};

}  // namespace

void TfrmMain::ConnectOrganiser() {
  connect(btnSave, &QPushButton::clicked, this, &TfrmMain::btnSaveClick);
  connect(Save1, &QAction::triggered, this, &TfrmMain::Save1Click);
  // The label is the filter's parent and deletes it, so no pointer is kept here.
  lbNewFileName->installEventFilter(new TLinkLabelEvents(*this, lbNewFileName));
}

void TfrmMain::btnSaveClick() {
  TWaitCursor hourglass;
  // Pending events run before the checks, so a selection change still in the queue counts for this
  // save.
  QCoreApplication::processEvents();
  if (SelectedIndex() < 0 || !platform::FileExists(FCurrentFile)) return;

  TSaveRequest request;
  request.Path = FCurrentFile;
  request.NamingPattern = NamingFormat;
  request.Rename = cbRenameFile->isChecked();
  request.Fields.Title = ToStdString(edTitle_v2->text());
  request.Fields.Artist = ToStdString(edArtist_v2->text());
  request.Fields.Album = ToStdString(edAlbum_v2->text());
  request.Fields.Year = ToStdString(edYear_v2->text());
  request.Fields.Genre = ToStdString(cbGenre_v2->currentText());
  request.Fields.Track = ToStdString(edTrack_v2->text());
  const TSaveResult result = SaveTrack(request, CurrentTrack);
  // Taken over before either error is looked at: the rename can succeed while the save fails, and
  // the window must then follow the file under its new path.
  FCurrentFile = result.Path;
  // A failed rename does not end the save by itself; if the track was saved, the entry is still
  // taken off the list below.
  if (!result.RenameError.empty()) FPrompts.ShowError(this, ToQString(RenameErrorMessage(result)));
  if (!result.Saved) {
    FPrompts.ShowError(this, ToQString(SaveErrorMessage(result)));
    return;  // the entry stays, under its new name if the rename was done
  }
  // Leaves the list by the same path as Skip: the entry is removed, FCurrentFile is cleared and
  // the neighbouring entry is shown.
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
  lbNewFileName->setPalette(lbNewFileName->parentWidget()->palette());
  QFont font = lbNewFileName->font();
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  lbNewFileName->setFont(font);
}

// Cancelling leaves NamingFormat as it was. After accepting, the pattern applies to every later
// name shown and to the next save, since both read NamingFormat.
void TfrmMain::lbNewFileNameClick() {
  TfrmFileNamer namer(this);
  namer.edNaming->setText(ToQString(NamingFormat));
  if (namer.exec() != QDialog::Accepted) return;
  NamingFormat = ToStdString(namer.edNaming->text());
  // Computed even when the file has gone meanwhile; the next change of a field tells.
  lbNewFileName->setText(
      PathToQString(platform::FileNamePart(BuildTargetName(NamingFormat, FCurrentFile))));
}

void TfrmMain::Save1Click() {
  // Sorting comes first so that the mover receives the lines in sorted order; the list stays
  // sorted even if the dialog is cancelled.
  menuitemSortClick();
  TfrmFileMover mover(FPrompts, this);
  mover.FLines = FListModel->Lines();
  if (mover.exec() != QDialog::Accepted) return;
  ShowStartState();
  platform::RemoveFile(kListFileName);  // a list that stays does not matter
}

}  // namespace sorrelwright
