#include "file_mover.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <climits>
#include <set>

#include "journal_trim.h"
#include "library/list_line.h"
#include "library/move_layout.h"
#include "library/mover.h"
#include "platform/file_queries.h"
#include "qt_text.h"
#include "screen_centre.h"
#include "wait_cursor.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

constexpr int kWidth = 509;
constexpr int kHeight = 270;

QFont ArialPixels(int pixels, bool bold = false) {
  QFont font("Arial");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The place of a layout in kMoveLayouts, which is the order of the radio items.
std::size_t ItemIndex(TMoveLayout layout) {
  std::size_t index = 0;
  while (index + 1 < std::size(kMoveLayouts) && kMoveLayouts[index].Layout != layout) ++index;
  return index;
}

}  // namespace

TfrmFileMover::TfrmFileMover(TPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      FPrompts(prompts) {
  setObjectName("frmFileMover");
  setWindowTitle("File Mover");
  setFont(ArialPixels(11));
  setMinimumSize(kWidth, kHeight);
  resize(kWidth, kHeight);
  CreateControls();
  PlaceControls();
  CentreOnScreen(this);
}

void TfrmFileMover::CreateControls() {
  CreateMoveTypeItems();

  gbSettings = new QGroupBox(" Settings  ", this);
  gbSettings->setObjectName("gbSettings");
  edMinFilesInFolder = new QSpinBox(gbSettings);
  edMinFilesInFolder->setObjectName("edMinFilesInFolder");
  edMinFilesInFolder->setRange(INT_MIN, INT_MAX);
  edMinFilesInFolder->setValue(3);
  edMinFilesInFolder->setFont(ArialPixels(21, true));
  edMinFilesInFolder->setGeometry(10, 22, 70, 34);
  Label2 = new QLabel(gbSettings);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setProperty("HelpKeyword", FLabel2Template);
  edMinFilesInFolderChange();
  connect(edMinFilesInFolder, &QSpinBox::valueChanged, this,
          &TfrmFileMover::edMinFilesInFolderChange);

  edRootPath = new QLineEdit(this);
  edRootPath->setObjectName("edRootPath");
  edRootPath->setReadOnly(true);
  edRootPath->setBackgroundRole(QPalette::Button);
  QPalette palette = edRootPath->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  edRootPath->setPalette(palette);
  connect(edRootPath, &QLineEdit::textChanged, this, &TfrmFileMover::edRootPathChange);
  btnSelectFolder = new QPushButton("...", this);
  btnSelectFolder->setObjectName("btnSelectFolder");
  connect(btnSelectFolder, &QPushButton::clicked, this, &TfrmFileMover::btnSelectFolderClick);

  Label1 = new QLabel("This process will move your files in to directories.", this);
  Label1->setObjectName("Label1");
  Label1->setFont(ArialPixels(13, true));
  cbConfirm = new QCheckBox("I understand this no problem man", this);
  cbConfirm->setObjectName("cbConfirm");
  cbConfirm->setEnabled(false);
  connect(cbConfirm, &QCheckBox::toggled, this, &TfrmFileMover::cbConfirmClick);

  btnMoveFiles = new QPushButton("Move Files", this);
  btnMoveFiles->setObjectName("btnMoveFiles");
  btnMoveFiles->setEnabled(false);
  btnMoveFiles->setAutoDefault(false);
  connect(btnMoveFiles, &QPushButton::clicked, this, &TfrmFileMover::btnMoveFilesClick);
  lbCurrentArtist = new QLabel(this);
  lbCurrentArtist->setObjectName("lbCurrentArtist");
  lbCurrentArtist->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pbMain = new QProgressBar(this);
  pbMain->setObjectName("pbMain");
  pbMain->setTextVisible(false);
  pbMain->hide();
}

void TfrmFileMover::CreateMoveTypeItems() {
  rgMoveType = new QGroupBox(" Move Type ", this);
  rgMoveType->setObjectName("rgMoveType");
  int top = 20;
  for (const TMoveLayoutName& name : kMoveLayouts) {
    auto* item = new QRadioButton(ToQString(name.Caption), rgMoveType);
    item->setObjectName(QStringLiteral("rgMoveTypeItem%1").arg(FMoveTypeItems.size()));
    item->setGeometry(10, top, 180, 20);
    top += 24;
    FMoveTypeItems.push_back(item);
  }
  rbGenreArtistAlbum = FMoveTypeItems[ItemIndex(TMoveLayout::GenreArtistAlbum)];
  rbArtistAlbum = FMoveTypeItems[ItemIndex(TMoveLayout::ArtistAlbum)];
  SetMoveLayout(TMoveSettings().Layout);
}

// Controls along the right and bottom edges follow them when the dialog grows.
void TfrmFileMover::PlaceControls() {
  const int w = width();
  const int h = height();
  rgMoveType->setGeometry(8, 8, 200, 74);
  gbSettings->setGeometry(216, 8, w - 224, 74);
  Label2->setGeometry(88, 18, gbSettings->width() - 96, 48);
  edRootPath->setGeometry(8, 94, w - 48, 22);
  btnSelectFolder->setGeometry(w - 36, 94, 28, 22);
  Label1->setGeometry(8, 128, w - 16, 18);
  cbConfirm->setGeometry(8, 154, w - 16, 20);
  btnMoveFiles->setGeometry(8, h - 60, 100, 28);
  lbCurrentArtist->setGeometry(116, h - 56, w - 124, 20);
  pbMain->setGeometry(0, h - 18, w, 18);
}

void TfrmFileMover::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls();
}

int TfrmFileMover::MoveTypeIndex() const {
  for (std::size_t i = 0; i < FMoveTypeItems.size(); ++i) {
    if (FMoveTypeItems[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

void TfrmFileMover::SetMoveTypeIndex(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < FMoveTypeItems.size())
    FMoveTypeItems[static_cast<std::size_t>(index)]->setChecked(true);
}

TMoveLayout TfrmFileMover::MoveLayout() const {
  const int index = MoveTypeIndex();
  return index < 0 ? TMoveSettings().Layout : kMoveLayouts[static_cast<std::size_t>(index)].Layout;
}

void TfrmFileMover::SetMoveLayout(TMoveLayout layout) {
  SetMoveTypeIndex(static_cast<int>(ItemIndex(layout)));
}

int TfrmFileMover::MinFilesInFolder() const {
  return edMinFilesInFolder->value();
}

void TfrmFileMover::SetMinFilesInFolder(int minimum) {
  edMinFilesInFolder->setValue(minimum);
}

QString TfrmFileMover::RootPath() const {
  return edRootPath->text();
}

void TfrmFileMover::SetRootPath(const QString& root) {
  edRootPath->setText(root);
}

void TfrmFileMover::edRootPathChange() {
  const QString root = edRootPath->text();
  cbConfirm->setEnabled(!root.isEmpty() && platform::FolderExists(PathFromQString(root)));
}

void TfrmFileMover::btnSelectFolderClick() {
  const QString current = edRootPath->text();
  const bool currentExists = !current.isEmpty() && platform::FolderExists(PathFromQString(current));
  const QString start = currentExists ? current : QDir::homePath();
  QString chosen = FPrompts.ChooseFolder(this, "Root Location to move files to", "/", start);
  if (chosen.isEmpty()) chosen = current;  // cancelled: the dialog leaves the previous root
  if (!chosen.isEmpty() && platform::FolderExists(PathFromQString(chosen)))
    edRootPath->setText(chosen);
}

void TfrmFileMover::cbConfirmClick() {
  btnMoveFiles->setEnabled(cbConfirm->isChecked());
}

void TfrmFileMover::edMinFilesInFolderChange() {
  const QString caption =
      QString(FLabel2Template).replace('%', QString::number(edMinFilesInFolder->value()));
  Label2->setText(caption);
}

void TfrmFileMover::btnMoveFilesClick() {
  QPalette palette = edMinFilesInFolder->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  edMinFilesInFolder->setPalette(palette);
  for (QWidget* control : std::initializer_list<QWidget*>{gbSettings, rgMoveType, btnMoveFiles,
                                                          btnSelectFolder, cbConfirm}) {
    control->setEnabled(false);
  }
  // A maximum of 0 would make the bar a busy indicator; an empty list shows a full bar.
  pbMain->setRange(
      0, std::max<int>(1, static_cast<int>(std::min<std::size_t>(FLines.size(), INT_MAX))));
  pbMain->setValue(0);
  pbMain->show();
  {
    TWaitCursor hourglass;
    QCoreApplication::processEvents();
    MoveAllFiles();
  }
  accept();
}

void TfrmFileMover::MoveAllFiles() {
  std::vector<std::string> lines = std::move(FLines);
  FLines.clear();
  FNotMoved.clear();
  std::vector<TListItem> items;
  items.reserve(lines.size());
  for (const std::string& line : lines) items.push_back(DecodeListLine(line));

  TMoveSettings settings;
  settings.Root = PathFromQString(edRootPath->text());
  settings.Layout = MoveLayout();
  settings.MinFilesInFolder = edMinFilesInFolder->value();
  const TMovePlan plan = PlanMoves(items, settings);

  TMoveCallbacks callbacks;
  callbacks.ArtistChanged = [this](std::string_view artist) {
    lbCurrentArtist->setText(ToQString(artist));
    QCoreApplication::processEvents();
  };
  callbacks.Progress = [this](std::size_t done) {
    pbMain->setValue(
        static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(pbMain->maximum()))));
  };
  std::set<std::string> failed;
  callbacks.Failed = [this, &failed](const TMoveError& error) {
    failed.insert(error.Source);
    FPrompts.ShowError(this, ToQString(MoveErrorMessage(error)));
  };
  const TJournal journal = TJournal::ForUser();
  PerformMoves(plan, callbacks, &journal);
  TrimJournalInBackground(journal);
  pbMain->setValue(pbMain->maximum());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (failed.count(items[i].FileName) != 0) FNotMoved.push_back(std::move(lines[i]));
  }
}

}  // namespace sorrelwright
