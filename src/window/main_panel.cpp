// TfrmMain: the editing panel. Showing the selected entry, the copy buttons, the value menu, the
// checks of the ID3v2 fields and the new file name.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "library/list_line.h"
#include "library/track.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/text.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace sorrelwright {

namespace {

// Used for the boxes only; the value menus are given the untrimmed values.
QString Trimmed(const std::string& text) {
  return ToQString(Trim(text));
}

// A text set by the window shows its start: a long value is read from its beginning.
void SetText(QLineEdit* edit, const QString& text) {
  // For an ID3v2 box a changed text emits textChanged and so runs edArtist_v2Change; setting the
  // same text again emits nothing.
  edit->setText(text);
  edit->setCursorPosition(0);
}
void SetText(QComboBox* combo, const QString& text) {
  combo->setEditText(text);
  // A combo box has an edit box only while it is editable; otherwise lineEdit() is null.
  if (combo->lineEdit() != nullptr) combo->lineEdit()->setCursorPosition(0);
}

bool IsBlankText(const QString& text) {
  return IsBlank(ToStdString(text));
}

}  // namespace

// Needs every panel control to exist, so BuildPanel calls it last. The check boxes are connected
// through clicked, which setChecked does not emit; FillPanel therefore calls their handlers
// itself.
void TfrmMain::ConnectPanel() {
  connect(cbInfo_v1, &QCheckBox::clicked, this, &TfrmMain::cbInfo_v1Click);
  connect(cbInfo_file, &QCheckBox::clicked, this, &TfrmMain::cbInfo_fileClick);
  // One handler serves all the ID3v2 boxes. It works everything out again from the current texts,
  // so it need not know which box changed.
  for (QLineEdit* edit : {edArtist_v2, edTitle_v2, edAlbum_v2, edTrack_v2, edYear_v2}) {
    connect(edit, &QLineEdit::textChanged, this, &TfrmMain::edArtist_v2Change);
  }
  connect(cbGenre_v2, &QComboBox::editTextChanged, this, &TfrmMain::edArtist_v2Change);
  const std::pair<QAbstractButton*, void (TfrmMain::*)()> handlers[] = {
      {btn_v1_Artist, &TfrmMain::btn_v1_ArtistClick},
      {btn_v1_Title, &TfrmMain::btn_v1_TitleClick},
      {btn_v1_Album, &TfrmMain::btn_v1_AlbumClick},
      {btn_v1_Track, &TfrmMain::btn_v1_TrackClick},
      {btn_v1_Year, &TfrmMain::btn_v1_YearClick},
      {btn_v1_Genre, &TfrmMain::btn_v1_GenreClick},
      {btn_file_Artist, &TfrmMain::btn_file_ArtistClick},
      {btn_file_Title, &TfrmMain::btn_file_TitleClick},
      {btn_file_Album, &TfrmMain::btn_file_AlbumClick},
      {btn_file_Track, &TfrmMain::btn_file_TrackClick},
      {btnCopyAllFromV1, &TfrmMain::btnCopyAllFromV1Click},
      {btnCopyAllFromFile, &TfrmMain::btnCopyAllFromFileClick},
      {btnSkip, &TfrmMain::btnSkipClick},
      {btnSave, &TfrmMain::btnSaveClick},
  };
  for (const auto& [button, handler] : handlers)
    connect(button, &QAbstractButton::clicked, this, handler);
}

void TfrmMain::lbFilesClick() {
  const int selected = SelectedIndex();
  if (selected < 0) {
    panInfo->hide();
    return;
  }
  panInfo->show();
  const TListItem item = DecodeListLine(FListModel->Line(selected));
  if (!platform::FileExists(item.FileName)) return;
  // Set before FillPanel, which builds the new file name from this path and the text of the boxes.
  FCurrentFile = item.FileName;
  // Rows count from 0 and the label from 1: row 0 in a list of 12 shows "1 of 12".
  lbCurrentFile->setText(QStringLiteral("%1 of %2").arg(selected + 1).arg(FListModel->Count()));
  CurrentTrack.Load(FCurrentFile);
  FillPanel();
}

// Reads CurrentTrack and FCurrentFile, so both must already belong to the same file. The
// references point into CurrentTrack and are not copies; loading another track in here would
// change them midway.
void TfrmMain::FillPanel() {
  const TID3v1& v1 = CurrentTrack.V1Tag;
  const TID3v2& v2 = CurrentTrack.V2Tag;
  const TFileMP3Info& info = CurrentTrack.FileInfo;

  lbMessage->setText(QString::fromLatin1(kDefaultMessage));
  // Takes away the red that a fixed track shown earlier may have left.
  lbMessage->setPalette(QPalette());
  cbInfo_v1->setChecked(v1.HasTag);
  // setChecked emits no clicked signal, so the handler is called by hand to enable or disable the
  // group.
  cbInfo_v1Click();
  ShowCodePageHint();
  SetText(edArtist_v1, Trimmed(v1.Artist));
  SetText(edTitle_v1, Trimmed(v1.Title));
  SetText(edAlbum_v1, Trimmed(v1.Album));
  // The track is a number, so a value of 0 shows as "0" and not as an empty box.
  SetText(edTrack_v1, QString::number(v1.Track));
  SetText(edYear_v1, Trimmed(v1.Year));
  SetText(cbGenre_v1, Trimmed(v1.GenreText()));

  cbInfo_v2->setChecked(v2.HasTag);
  // From here on each changed text runs edArtist_v2Change while the other boxes may still hold the
  // previous file's values; the call after the last box settles the result.
  SetText(edArtist_v2, Trimmed(v2.Artist));
  SetText(edTitle_v2, Trimmed(v2.Title));
  SetText(edAlbum_v2, Trimmed(v2.Album));
  SetText(edTrack_v2, QString::number(v2.Track));
  SetText(edYear_v2, Trimmed(v2.Year));
  SetText(cbGenre_v2, Trimmed(v2.Genre));
  // A box whose text did not change sent no change; the checks must still see this file.
  edArtist_v2Change();

  cbInfo_file->setChecked(info.HasFileInfo);
  cbInfo_fileClick();
  SetText(edArtist_file, Trimmed(info.Artist));
  SetText(edTitle_file, Trimmed(info.Title));
  SetText(edAlbum_file, Trimmed(info.Album));
  SetText(edTrack_file, QString::number(info.Track));
  SetText(edYear_File, Trimmed(info.Year));
  // No genre is read from FileInfo; the box is blanked so that nothing typed for an earlier file
  // stays in it.
  SetText(cbGenre_file, QString());

  // The five values are in the order artist, title, album, track, year in all three menus, and
  // each menu is rebuilt for every file shown.
  RebuildValueMenu(menuItemID3v1,
                   {v1.Artist, v1.Title, v1.Album, std::to_string(v1.Track), v1.Year});
  RebuildValueMenu(menuItemID3v2,
                   {v2.Artist, v2.Title, v2.Album, std::to_string(v2.Track), v2.Year});
  RebuildValueMenu(menuItemFromFile,
                   {info.Artist, info.Title, info.Album, std::to_string(info.Track), info.Year});

  lbNewFileName->setText(
      PathToQString(platform::FileNamePart(BuildTargetName(NamingFormat, FCurrentFile))));
  ShowSaveDrops();
  // Comes after the default message at the top of this method, so the notice for a fixed track
  // replaces it.
  if (IsFixedTrack(CurrentTrack)) {
    lbMessage->setText(QString::fromLatin1(kFixedMessage));
    QPalette red = lbMessage->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lbMessage->setPalette(red);
  }
}

// The value items show their value as it stands: an ampersand is doubled so it is no
// accelerator mark, and the value itself travels in the item's data.
void TfrmMain::RebuildValueMenu(QAction* parent, const std::vector<std::string>& values) {
  // Only the items are replaced. The menu object stays, and with it the connection BuildValueMenu
  // made to its triggered signal.
  QMenu* menu = parent->menu();
  menu->clear();  // deletes the items the menu owns
  for (const std::string& value : values) {
    const QString text = ToQString(value);
    // The replacement works on a temporary copy: for "A&B" the caption becomes "A&&B", while text
    // is still "A&B" when it is stored as data.
    QAction* item = menu->addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(text);
  }
}

// Serves all three submenus. The chosen value is written through SetText, so it triggers the same
// checks as typing.
void TfrmMain::menuItemID3v1Click(QAction* item) {
  // The submenu titles are actions too, but they carry no value to insert.
  if (item == nullptr || item == menuItemID3v1 || item == menuItemID3v2 ||
      item == menuItemFromFile) {
    return;
  }
  // The action does not tell which box the menu was opened over; the box that holds the focus in
  // this window receives the value.
  QWidget* target = focusWidget();
  if (target == nullptr) return;
  const QString value = item->data().toString();
  // An editable combo box holds the focus in its own edit box.
  if (auto* combo = qobject_cast<QComboBox*>(target->parentWidget());
      combo != nullptr && combo->lineEdit() == target) {
    // Tested ahead of the plain edit box because the combo's inner editor is a QLineEdit as well
    // and would match that case.
    SetText(combo, value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    SetText(edit, value);
  } else if (auto* box = qobject_cast<QComboBox*>(target)) {
    SetText(box, value);
  }
}

void TfrmMain::cbInfo_v1Click() {
  // Disabling the group also disables the boxes and copy buttons inside it; their texts stay.
  gpID1->setEnabled(cbInfo_v1->isChecked());
}

void TfrmMain::cbInfo_fileClick() {
  gpIDFile->setEnabled(cbInfo_file->isChecked());
}

// Base is the background of the box, so the field itself turns red and not its letters. An empty
// QPalette drops the override and lets the box inherit its colours again.
void TfrmMain::SetTextRed(QLineEdit* edit, bool red) {
  if (!red) {
    edit->setPalette(QPalette());
    return;
  }
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor(255, 0, 0));
  edit->setPalette(palette);
}

// Runs on every change of an ID3v2 field. A blank artist or title alone is enough to colour its
// box and disable Save; the remaining fields may be blank.
void TfrmMain::edArtist_v2Change() {
  UpdateNewFileName();
  const bool noArtist = IsBlankText(edArtist_v2->text());
  const bool noTitle = IsBlankText(edTitle_v2->text());
  SetTextRed(edArtist_v2, noArtist);
  SetTextRed(edTitle_v2, noTitle);
  btnSave->setEnabled(!noArtist && !noTitle);
}

// Copies what the box shows, including edits made there, and not the value in CurrentTrack. The
// target's change signal then updates the new name and the checks. The other copy handlers work
// the same way.
void TfrmMain::btn_v1_ArtistClick() {
  SetText(edArtist_v2, edArtist_v1->text());
}
void TfrmMain::btn_v1_TitleClick() {
  SetText(edTitle_v2, edTitle_v1->text());
}
void TfrmMain::btn_v1_AlbumClick() {
  SetText(edAlbum_v2, edAlbum_v1->text());
}
void TfrmMain::btn_v1_TrackClick() {
  SetText(edTrack_v2, edTrack_v1->text());
}
void TfrmMain::btn_v1_YearClick() {
  SetText(edYear_v2, edYear_v1->text());
}
void TfrmMain::btn_v1_GenreClick() {
  // In an editable combo box currentText is the text in its edit box, so a genre missing from the
  // suggestions is copied too.
  SetText(cbGenre_v2, cbGenre_v1->currentText());
}
void TfrmMain::btn_file_ArtistClick() {
  SetText(edArtist_v2, edArtist_file->text());
}
void TfrmMain::btn_file_TitleClick() {
  SetText(edTitle_v2, edTitle_file->text());
}
void TfrmMain::btn_file_AlbumClick() {
  SetText(edAlbum_v2, edAlbum_file->text());
}
void TfrmMain::btn_file_TrackClick() {
  SetText(edTrack_v2, edTrack_file->text());
}

// The handlers are called directly, so they act while their group is disabled.
void TfrmMain::btnCopyAllFromV1Click() {
  btn_v1_ArtistClick();
  btn_v1_TitleClick();
  btn_v1_AlbumClick();
  btn_v1_TrackClick();
  btn_v1_YearClick();
  btn_v1_GenreClick();
}

// Copies four fields; year and genre of the ID3v2 group keep their present text.
void TfrmMain::btnCopyAllFromFileClick() {
  btn_file_ArtistClick();
  btn_file_TitleClick();
  btn_file_AlbumClick();
  btn_file_TrackClick();
}

std::string TfrmMain::BuildTargetName(std::string_view pattern,
                                      const std::string& currentPath) const {
  // The name is built from the boxes, so it follows edits that are not saved yet. The initialisers
  // are positional: title, artist, album, track.
  const TNamingFields fields{ToStdString(edTitle_v2->text()), ToStdString(edArtist_v2->text()),
                             ToStdString(edAlbum_v2->text()), ToStdString(edTrack_v2->text())};
  // The qualification selects the free function; the plain name would find this member first.
  return ::sorrelwright::BuildTargetName(pattern, fields, currentPath);
}

void TfrmMain::UpdateNewFileName() {
  // Checked again at each change, so a file that disappears while it is being edited is reported
  // at the next keystroke.
  if (platform::FileExists(FCurrentFile)) {
    lbNewFileName->setText(
        PathToQString(platform::FileNamePart(BuildTargetName(NamingFormat, FCurrentFile))));
  } else {
    lbNewFileName->setText(QString::fromLatin1(kFileMoved));
  }
}

// Keeps the panel's right-anchored controls at their distance from its right edge.
void TfrmMain::ArrangePanel() {
  // The distance from the design width, negative for a narrower panel. With 100 extra pixels the
  // line becomes 866 wide and Skip moves to x 797. The fixed numbers repeat those in
  // BuildPanelFooter, so the two places must change together.
  const int extra = panInfo->width() - kWidth;
  Bevel1->setGeometry(5, 190, 766 + extra, 2);
  btnSkip->setGeometry(697 + extra, 215, 75, 25);
  // Starts at 104 and stops 10 pixels before the right edge: a panel 600 wide gives 486. Below 114
  // the width would be negative, hence the lower bound of 0.
  lbNewFileName->setGeometry(104, 196, std::max(0, panInfo->width() - 104 - 10), 15);
}

}  // namespace sorrelwright
