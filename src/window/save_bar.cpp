#include "save_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "code_page_choice.h"
#include "named.h"
#include "platform/file_reader.h"
#include "qt_text.h"
#include "stored_settings.h"
#include "tags/tag_contents.h"

namespace sorrelwright {

// Created in tab order, which Qt takes as the focus chain. Bevel1, Skip and the new file name
// keep their distance from the right edge (resizeEvent); the width here is the narrowest.
TSaveBar::TSaveBar(QWidget* parent, const TCodePage& codePage, const TCodePage& v2CodePage)
    : QWidget(parent) {
  setObjectName(QStringLiteral("panSave"));
  Bevel1 = Named(new QFrame(this), "Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(5, 0, 766, 2);
  cbRenameFile = Named(new QCheckBox(QStringLiteral("Rename File to"), this), "cbRenameFile");
  cbRenameFile->setChecked(true);
  cbRenameFile->setGeometry(7, 5, 95, 17);
  lbNewFileName = Named(new QLabel(QStringLiteral("New File Name"), this), "lbNewFileName");
  lbNewFileName->setCursor(Qt::PointingHandCursor);
  // Reached by Tab as well: Enter or Space on it opens the naming dialog.
  lbNewFileName->setFocusPolicy(Qt::StrongFocus);
  lbNewFileName->setAccessibleName(QStringLiteral("New file name"));
  lbNewFileName->setAccessibleDescription(QStringLiteral("Enter opens the naming pattern"));
  lbNewFileName->installEventFilter(this);
  lbNewFileName->setGeometry(104, 6, 451, 15);
  btnSave = Named(new QPushButton(QStringLiteral("&Save"), this), "btnSave");
  btnSave->setGeometry(5, 25, 75, 25);
  btnSkip = Named(new QPushButton(QStringLiteral("Ski&p"), this), "btnSkip");
  btnSkip->setGeometry(697, 25, 75, 25);
  cbCodePage = NewCodePageChoice(this, codePage);
  cbCodePage->setGeometry(90, 27, 105, 21);  // between Save and Skip, under the ID3v1 group
  cbV2CodePage = NewV2CodePageChoice(this, v2CodePage);
  cbV2CodePage->setGeometry(200, 27, 105, 21);
  lbCodePageHint = NewCodePageHint(this);
  lbCodePageHint->setGeometry(310, 31, 112, 13);
  cbKeepPictures = Named(new QCheckBox(QStringLiteral("Keep cover art"), this), "cbKeepPictures");
  cbKeepPictures->setChecked(StoredKeepPictures());
  cbKeepPictures->setGeometry(685, 5, 100, 17);
  connect(cbKeepPictures, &QCheckBox::toggled, this, [this](bool keep) {
    StoreKeepPictures(keep);
    ShowSaveDrops(FDropsPath);
  });
  cbKeepFrames = Named(new QCheckBox(QStringLiteral("Keep other frames"), this), "cbKeepFrames");
  cbKeepFrames->setToolTip(
      QStringLiteral("Carry every other frame of the old tag (album artist, disc number, composer, "
                     "lyrics, ReplayGain...) into the new one, as far as ID3v2.3 has a form for "
                     "it; what cannot be carried is named"));
  cbKeepFrames->setChecked(StoredKeepFrames());
  cbKeepFrames->setGeometry(560, 5, 120, 17);
  connect(cbKeepFrames, &QCheckBox::toggled, this, [this](bool keep) {
    StoreKeepFrames(keep);
    ShowSaveDrops(FDropsPath);
  });
  lbSaveDrops = Named(new QLabel(this), "lbSaveDrops");
  lbSaveDrops->setGeometry(425, 31, 267, 13);
  cbCodePage->setAccessibleName(QStringLiteral("ID3v1 code page"));
  cbV2CodePage->setAccessibleName(QStringLiteral("ID3v2 code page"));
  // Tab reads the two rows from left to right.
  QWidget* const chain[] = {cbRenameFile, lbNewFileName, cbKeepFrames, cbKeepPictures,
                            btnSave,      cbCodePage,    cbV2CodePage, btnSkip};
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

  connect(btnSave, &QPushButton::clicked, this, &TSaveBar::saveRequested);
  connect(btnSkip, &QPushButton::clicked, this, &TSaveBar::skipRequested);
  connect(cbCodePage, &QComboBox::currentTextChanged, this, &TSaveBar::codePagesChanged);
  connect(cbV2CodePage, &QComboBox::currentTextChanged, this, &TSaveBar::codePagesChanged);
}

void TSaveBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Bevel1->setGeometry(5, 0, std::max(0, width() - 29), 2);
  btnSkip->setGeometry(width() - 98, 25, 75, 25);
  // The name takes the room the two keep boxes at the right leave it.
  cbKeepPictures->setGeometry(width() - 110, 5, 100, 17);
  cbKeepFrames->setGeometry(width() - 235, 5, 120, 17);
  lbNewFileName->setGeometry(104, 6, std::max(0, width() - 104 - 240), 15);
}

// Read when a file is shown; the search never reads it.
void TSaveBar::ShowSaveDrops(const std::string& path) {
  FDropsPath = path;
  platform::TFileReader file;
  TTagContents contents;
  const TKeep keep = cbKeepFrames->isChecked()     ? TKeep::Frames
                     : cbKeepPictures->isChecked() ? TKeep::Pictures
                                                   : TKeep::Fields;
  // The frames are read as a save keeping them carries them, so that what it cannot is named.
  if (!file.Open(path))
    contents = ReadTagContents(file, keep == TKeep::Frames ? keep : TKeep::Fields);
  const std::string summary = LossSummary(contents, keep);
  lbSaveDrops->setText(summary.empty() ? QString() : ToQString("Save drops: " + summary));
  QString details;
  for (const std::string& line : LossDetails(contents, keep)) details += ToQString(line) + '\n';
  lbSaveDrops->setToolTip(details.trimmed());
}

void TSaveBar::ShowNewFileName(const QString& name) {
  lbNewFileName->setText(name);
}

void TSaveBar::ShowCodePageHint(const QString& hint) {
  lbCodePageHint->setText(hint);
}

void TSaveBar::EnableCommands(bool save, bool skip) {
  btnSave->setEnabled(save);
  btnSkip->setEnabled(skip);
}

bool TSaveBar::RenameChecked() const {
  return cbRenameFile->isChecked();
}

bool TSaveBar::KeepPicturesChecked() const {
  return cbKeepPictures->isChecked();
}

bool TSaveBar::KeepFramesChecked() const {
  return cbKeepFrames->isChecked();
}

TCodePage TSaveBar::ChosenCodePage() const {
  return TCodePage::Find(cbCodePage->currentText().toStdString()).value_or(TCodePage());
}

TCodePage TSaveBar::ChosenV2CodePage() const {
  return V2CodePageOf(cbV2CodePage->currentText());
}

// Underlined in the link colour under the mouse, plain otherwise.
void TSaveBar::ShowNameAsLink(bool underMouse) {
  QPalette palette;
  if (underMouse) palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  lbNewFileName->setPalette(palette);
  QFont font = lbNewFileName->font();
  font.setUnderline(underMouse);
  lbNewFileName->setFont(font);
}

// The new file name behaves like a link: underlined in the link colour under the mouse, and a
// click on it is reported.
bool TSaveBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lbNewFileName) return false;
  switch (event->type()) {
    case QEvent::Enter:
      ShowNameAsLink(true);
      return false;
    case QEvent::Leave:
      ShowNameAsLink(false);
      return false;
    case QEvent::KeyPress:
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
          emit namingRequested();
          return true;
        default:
          return false;
      }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
          lbNewFileName->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        emit namingRequested();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace sorrelwright
