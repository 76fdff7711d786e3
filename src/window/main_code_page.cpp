// The code page choice under the ID3v1 group, beside Save: the code page the tags' single-byte
// texts are read in, kept between runs, and a hint when the ID3v1 texts read better in another one.
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <optional>

#include "library/list_reread.h"
#include "library/track.h"
#include "tags/id3v1.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/wait_cursor.h"

namespace sorrelwright {

namespace {

constexpr const char* kCodePageKey = "codePage";

// The program's settings file (~/.config/Sorrelwright/Sorrelwright.conf).
std::unique_ptr<QSettings> Settings() {
  return std::make_unique<QSettings>(QStringLiteral("Sorrelwright"),
                                     QStringLiteral("Sorrelwright"));
}

QFont HintFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(9);
  return font;
}

}  // namespace

void TfrmMain::BuildCodePageChoice() {
  const std::optional<TCodePage> saved =
      TCodePage::Find(Settings()->value(kCodePageKey).toString().toStdString());
  CurrentTrack.CodePage = saved ? *saved : TCodePage();
  cbCodePage = new QComboBox(panInfo);
  cbCodePage->setObjectName(QStringLiteral("cbCodePage"));
  cbCodePage->setFont(HintFont());
  cbCodePage->setToolTip(QStringLiteral("Code page of ID3 version 1 texts"));
  cbCodePage->setGeometry(90, 217, 105, 21);  // between Save and Skip, under the ID3v1 group
  for (const std::string& name : TCodePage::Names())
    cbCodePage->addItem(QString::fromStdString(name));
  cbCodePage->setCurrentText(QString::fromLatin1(CurrentTrack.CodePage.Name()));
  lbCodePageHint = new QLabel(panInfo);
  lbCodePageHint->setObjectName(QStringLiteral("lbCodePageHint"));
  lbCodePageHint->setFont(HintFont());
  lbCodePageHint->setGeometry(200, 221, 200, 13);
  connect(cbCodePage, &QComboBox::currentTextChanged, this, &TfrmMain::cbCodePageChange);
}

void TfrmMain::cbCodePageChange() {
  const std::optional<TCodePage> chosen = TCodePage::Find(cbCodePage->currentText().toStdString());
  if (!chosen || *chosen == CurrentTrack.CodePage) return;
  CurrentTrack.CodePage = *chosen;
  Settings()->setValue(kCodePageKey, QString::fromLatin1(chosen->Name()));
  const TWaitCursor wait;
  const int selected = SelectedIndex();
  std::vector<std::string> lines = FListModel->Lines();
  RereadListLines(lines, *chosen);
  SetListLines(std::move(lines));
  SelectIndex(selected);
  if (selected >= 0) lbFilesClick();
}

void TfrmMain::ShowCodePageHint() {
  TID3v1::TTrailer trailer{};
  std::optional<TCodePage> suggestion;
  if (ReadTrailer(FCurrentFile, trailer))
    suggestion = SuggestTrailerCodePage(trailer, CurrentTrack.CodePage);
  lbCodePageHint->setText(
      suggestion ? QStringLiteral("Text may be %1").arg(QString::fromLatin1(suggestion->Name()))
                 : QString());
}

}  // namespace sorrelwright
