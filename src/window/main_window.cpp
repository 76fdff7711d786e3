#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "code_page_choice.h"
#include "file_mover.h"
#include "file_namer.h"
#include "library/list_line.h"
#include "library/list_reread.h"
#include "library/save_track.h"
#include "named.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "save_bar.h"
#include "stored_settings.h"
#include "tag_panel.h"
#include "undo_commands.h"
#include "wait_cursor.h"
#include "window/file_list_model.h"
#include "window/file_list_view.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

const QString kAppTitle = QStringLiteral("Sorrelwright");
const QString kAppTitleBusy = QStringLiteral("Sorrelwright Busy");
const QString kProgressBlank = QString(46, QLatin1Char(' '));
constexpr int kStartHeight = 120;
constexpr int kStartAgainHeight = 150;
constexpr int kTop = 100;
constexpr int kLeft = 100;
constexpr int kTimerInterval = 100;
// A filter lets pending events through at every this many entries.
constexpr int kFilterEventStep = 50;

QString PositionText(int number, int count) {
  return QStringLiteral("%1 of %2").arg(number).arg(count);
}

}  // namespace

QString TfrmMain::Caption(const QString& title) {
  return title + QString(47, QLatin1Char(' ')) + QStringLiteral("https://sorrelwright.example.org");
}

TfrmMain::TfrmMain(TPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FPrompts(prompts) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Caption());
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  setFont(font);
  setMinimumWidth(kWidth);
  setAcceptDrops(true);

  // Created in tab order, which Qt takes as the focus chain.
  BuildWindowControls();
  BuildPanel();
  BuildListMenu();
  BuildUndoControls();
  qApp->installEventFilter(this);
  FormCreate();
}

TfrmMain::~TfrmMain() {
  FormClose();
}

void TfrmMain::BuildWindowControls() {
  btnStart = Named(new QPushButton(QStringLiteral("Start"), this), "btnStart");
  btnStart->setGeometry(10, 10, 75, 25);
  connect(btnStart, &QPushButton::clicked, this, &TfrmMain::btnStartClick);

  lbProgress_Files = Named(new QLabel(kProgressBlank, this), "lbProgress_Files");
  lbProgress_Files->setGeometry(95, 15, kWidth - 95 - 10, 16);
  lbProgress_LastPath = Named(new QLabel(kProgressBlank, this), "lbProgress_LastPath");
  lbProgress_LastPath->setGeometry(10, 50, kWidth - 10 - 10, 16);

  // The list state stacks the position line, the list and the panel; hidden ones take no room.
  lbCurrentFile = Named(new QLabel(QStringLiteral("..."), this), "lbCurrentFile");
  lbCurrentFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbCurrentFile->hide();
  BuildList();
  panInfo = Named(new QFrame(this), "panInfo");
  panInfo->setFrameShape(QFrame::NoFrame);
  panInfo->setFixedHeight(kPanelHeight);
  panInfo->hide();

  auto* stack = new QVBoxLayout(this);
  stack->setSizeConstraint(QLayout::SetNoConstraint);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(lbCurrentFile);
  stack->addWidget(lbFiles, 1);
  stack->addWidget(panInfo);
  btnStart->raise();

  mainTimer = Named(new QTimer(this), "mainTimer");
  mainTimer->setInterval(kTimerInterval);
  connect(mainTimer, &QTimer::timeout, this, &TfrmMain::mainTimerTimer);
  mainTimer->start();
}

void TfrmMain::BuildList() {
  lbFiles = Named(new TFileListView(this), "lbFiles");
  lbFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  lbFiles->hide();
  connect(lbFiles, &TFileListView::UserSelected, this, &TfrmMain::lbFilesClick);
}

// The tag panel on top, the save controls under it.
void TfrmMain::BuildPanel() {
  panTags = new TTagPanel(panInfo);
  FCurrentTrack.CodePage = StoredCodePage();
  FCurrentTrack.V2CodePage = StoredV2CodePage();
  panSave = new TSaveBar(panInfo, FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  panSave->setGeometry(0, TTagPanel::kHeight, kWidth, kPanelHeight - TTagPanel::kHeight);
  connect(panTags, &TTagPanel::FieldsChanged, this, [this] {
    UpdateNewFileName();
    panSave->btnSave->setEnabled(panTags->HasArtistAndTitle());
  });
  connect(panSave->btnSave, &QPushButton::clicked, this, &TfrmMain::btnSaveClick);
  connect(panSave->btnSkip, &QPushButton::clicked, this, &TfrmMain::btnSkipClick);
  connect(panSave->cbCodePage, &QComboBox::currentTextChanged, this, &TfrmMain::cbCodePageChange);
  connect(panSave->cbV2CodePage, &QComboBox::currentTextChanged, this, &TfrmMain::cbCodePageChange);
  connect(panSave, &TSaveBar::NewFileNameClicked, this, &TfrmMain::lbNewFileNameClick);
  panInfo->installEventFilter(this);
}

void TfrmMain::BuildListMenu() {
  popMenuFileList = Named(new QMenu(this), "popMenuFileList");
  const auto addItem = [this](const char* name, const QString& caption) {
    return Named(popMenuFileList->addAction(caption), name);
  };
  RemoveFilesallreadyfixed1 =
      addItem("RemoveFilesallreadyfixed1",
              QStringLiteral("Remove Files all ready fixed by \"Sorrelwright\""));
  Keeponlyfilesthathasversion1ID3information1 =
      addItem("Keeponlyfilesthathasversion1ID3information1",
              QStringLiteral("Keep only files that has version 1 ID3 information"));
  menuitemSort = addItem("menuitemSort", QStringLiteral("Sort"));
  Save1 = addItem("Save1", QStringLiteral("Move Files"));

  connect(RemoveFilesallreadyfixed1, &QAction::triggered, this,
          &TfrmMain::RemoveFilesallreadyfixed1Click);
  connect(Keeponlyfilesthathasversion1ID3information1, &QAction::triggered, this,
          &TfrmMain::Keeponlyfilesthathasversion1ID3information1Click);
  connect(menuitemSort, &QAction::triggered, this, &TfrmMain::menuitemSortClick);
  connect(Save1, &QAction::triggered, this, &TfrmMain::Save1Click);
  connect(lbFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    popMenuFileList->popup(lbFiles->viewport()->mapToGlobal(position));
  });
}

void TfrmMain::BuildUndoControls() {
  Undo = new TUndoCommands(FPrompts, this);
  popMenuFileList->addSeparator();
  popMenuFileList->addAction(Undo->UndoLastSave1);
  popMenuFileList->addAction(Undo->UndoLastMove1);
  connect(Undo, &TUndoCommands::Undone, this, [this](const QString& what) {
    if (!btnStart->isHidden())
      lbProgress_Files->setText(QStringLiteral("Undone: the last %1").arg(what));
  });
}

void TfrmMain::FormCreate() {
  resize(kWidth, kStartHeight);
  move(kLeft, kTop);
  NamingFormat = StoredNamingFormat();
}

void TfrmMain::FormClose() {
  // Stops a running search and waits for its thread.
  FFinder.reset();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// The title of the message boxes and of the window's own title bar, which is what a desktop's
// task bar shows.
void TfrmMain::SetAppTitle(const QString& title) {
  QGuiApplication::setApplicationDisplayName(title);
  setWindowTitle(Caption(title));
}

void TfrmMain::btnStartClick() {
  if (platform::FileExists(kListFileName)) {
    if (FPrompts.Ask(this, QStringLiteral("Load previous search results? (Quick Load)"))) {
      QuickLoad();
      return;
    }
  }
  if (!FFinder) {
    std::string startFolder;
    if (!FPrompts.Ask(this, QStringLiteral("Scan all hard drives?"))) {
      const QString chosen = FPrompts.ChooseFolder(this, QStringLiteral("Select a start point"),
                                                   QStringLiteral("/"), ChooserStartFolder());
      const std::string folder = PathFromQString(chosen);
      if (folder.empty() || !platform::FolderExists(folder)) return;
      StoreSearchFolder(chosen);
      startFolder = folder + "/";
    }
    btnStart->setEnabled(false);
    StartFinder(startFolder);
  } else if (FFinder->Done) {
    lbFiles->SetLines({});
    FFinder.reset();
    StartFinder({});
  }
}

// The folder last searched while it exists, else the home folder.
QString TfrmMain::ChooserStartFolder() const {
  const QString stored = StoredSearchFolder();
  if (!stored.isEmpty() && platform::FolderExists(PathFromQString(stored))) return stored;
  return QDir::homePath();
}

bool TfrmMain::SearchFolder(const QString& folder) {
  if (FFinder && !FFinder->Done) return false;
  const std::string path = PathFromQString(folder);
  if (path.empty() || !platform::FolderExists(path)) return false;
  StoreSearchFolder(folder);
  FCurrentFile.clear();
  if (!lbFiles->isHidden()) ShowStartState();
  lbFiles->SetLines({});
  FFinder.reset();
  btnStart->setEnabled(false);
  StartFinder(path + "/");
  return true;
}

// A folder dragged from a file manager: one local folder, while no search runs.
QString TfrmMain::DroppedFolder(const QMimeData* data) const {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  if (FFinder && !FFinder->Done) return {};
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return {};
  const QString folder = QDir::cleanPath(url.toLocalFile());
  return platform::FolderExists(PathFromQString(folder)) ? folder : QString();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFolder(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const QString folder = DroppedFolder(event->mimeData());
  if (folder.isEmpty()) return;
  event->acceptProposedAction();
  SearchFolder(folder);
}

void TfrmMain::StartFinder(const std::string& startFolder) {
  FFinder = std::make_unique<TFileFinder>(true, std::string(kMp3Mask), startFolder);
  Undo->btnUndo->hide();
  SetAppTitle(kAppTitleBusy);
  FFinder->SetCodePage(FCurrentTrack.CodePage);
  FFinder->SetV2CodePage(FCurrentTrack.V2CodePage);
  mainTimer->start();
  FFinder->Start();
}

void TfrmMain::QuickLoad() {
  if (!platform::FileExists(kListFileName)) return;
  std::vector<std::string> lines;
  if (const std::error_code error = LoadListFile(kListFileName, lines)) {
    FPrompts.ShowError(this, ToQString(error.message()));
    return;
  }
  lbFiles->SetLines(std::move(lines));
  ShowListState(false);
}

void TfrmMain::mainTimerTimer() {
  if (!FFinder) return;
  SetAppTitle(kAppTitleBusy);
  // Done first: once it is set the count is final.
  const bool done = FFinder->Done;
  const int count = FFinder->FoundCount();
  lbProgress_Files->setText(QStringLiteral("Found... %1 file(s) (still looking)").arg(count));
  lbProgress_LastPath->setText(PathToQString(FFinder->LastFolderCopy()));
  if (!done) return;
  SetAppTitle(kAppTitle);
  mainTimer->stop();
  if (count > 0) {
    lbFiles->SetLines(FFinder->Results());
    ShowListState(true);
  } else {
    // Nothing found: the search is over, and the user may start another.
    lbProgress_Files->setText(QStringLiteral("Found... 0 file(s)"));
    btnStart->setEnabled(true);
  }
}

void TfrmMain::ShowListState(bool fromSearch) {
  setMinimumHeight(kListHeight);
  resize(width(), kListHeight);
  move(x(), kTop);
  btnStart->hide();
  Undo->btnUndo->hide();
  lbProgress_LastPath->hide();
  lbProgress_Files->hide();
  lbCurrentFile->show();
  lbFiles->show();
  panInfo->show();
  if (ListModel().Count() == 0) return;
  if (fromSearch) (void)SaveListFile(kListFileName, ListModel().Lines());
  SelectIndex(0);
  lbFilesClick();
  lbFiles->setFocus();
}

void TfrmMain::ShowStartState() {
  panInfo->hide();
  lbFiles->hide();
  Undo->btnUndo->show();
  setMinimumHeight(0);
  resize(width(), kStartAgainHeight);
  btnStart->setEnabled(true);
  btnStart->show();
  lbCurrentFile->clear();
  lbProgress_LastPath->show();
  lbProgress_LastPath->clear();
  lbProgress_Files->show();
  lbProgress_Files->clear();
}

bool TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!modifiers.testFlag(Qt::AltModifier) || !platform::FileExists(FCurrentFile)) return false;
  if (key == Qt::Key_Comma) {
    panTags->btnCopyAllFromFileClick();
    return true;
  }
  if (key == Qt::Key_Period) {
    panTags->btnCopyAllFromV1Click();
    return true;
  }
  return false;
}

bool TfrmMain::lbFilesKeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  btnSkipClick();
  return true;
}

// Only the left button selects in the list: a right-click opens the list's menu (the context
// menu event still comes) and leaves the selection, and so the shown entry, as it is.
bool TfrmMain::IsListButtonPress(QObject* watched, QEvent* event) const {
  if (watched != lbFiles->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
    default:
      return false;
  }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panInfo && event->type() == QEvent::Resize) ArrangePanel();
  if (IsListButtonPress(watched, event)) return true;
  if (event->type() != QEvent::KeyPress) return false;
  // A key the focused control ignores travels up to its parents; act on its first delivery only.
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  if (watched != target) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  FormKeyDown(key->key(), key->modifiers());
  if (watched == lbFiles) lbFilesKeyDown(key->key());
  return false;
}

void TfrmMain::menuitemSortClick() {
  TWaitCursor wait;
  QCoreApplication::processEvents();
  lbFiles->SortLines();
}

void TfrmMain::RemoveFilesallreadyfixed1Click() {
  RunFilter(TListFilter::RemoveFixed);
}

void TfrmMain::Keeponlyfilesthathasversion1ID3information1Click() {
  RunFilter(TListFilter::KeepVersion1);
}

// Walks the list from its end, loading each file and testing it. The files are read into a track
// of their own, so that the window's track keeps the file the panel shows. The dropped
// entries are taken out in one step at the end, so a long list is not shifted once per entry;
// the position line counts them out as it goes.
void TfrmMain::RunFilter(TListFilter filter) {
  TWaitCursor wait;
  lbFiles->setEnabled(false);
  panInfo->hide();
  const int count = ListModel().Count();
  std::vector<bool> dropped(static_cast<std::size_t>(count), false);
  int remaining = count;
  TMP3File track;
  for (int i = count - 1; i >= 0; --i) {
    lbCurrentFile->setText(PositionText(i + 1, remaining));
    if (i % kFilterEventStep == 0) QCoreApplication::processEvents();
    try {
      track.Load(DecodeListLine(ListModel().Line(i)).FileName);
      if (FilterDrops(filter, track)) {
        dropped[static_cast<std::size_t>(i)] = true;
        --remaining;
      }
    } catch (...) {
      // The entry stays.
    }
  }
  if (remaining < count) {
    std::vector<std::string> kept;
    kept.reserve(static_cast<std::size_t>(remaining));
    for (int i = 0; i < count; ++i) {
      if (!dropped[static_cast<std::size_t>(i)]) kept.push_back(ListModel().Line(i));
    }
    lbFiles->SetLines(std::move(kept));
  }
  if (ListModel().Count() > 0) {
    SelectIndex(0);
    lbFilesClick();
    panInfo->show();
  } else {
    ShowStartState();
  }
  lbFiles->setEnabled(true);
}

void TfrmMain::btnSkipClick() {
  const int k = SelectedIndex();
  if (k < 0) return;
  FCurrentFile.clear();
  lbFiles->RemoveLine(k);
  if (ListModel().Count() == 0) {
    ShowStartState();
  } else {
    SelectIndex(std::min(k, ListModel().Count() - 1));
  }
  lbFilesClick();
}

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
  panSave->lbCodePageHint->setText(CodePageHint(FCurrentFile, FCurrentTrack.CodePage));
  ShowTargetName();
  panSave->ShowSaveDrops(FCurrentFile);
}

// Either code page choice: the list and the panel are read again in the code pages chosen.
void TfrmMain::cbCodePageChange() {
  const std::optional<TCodePage> chosen =
      TCodePage::Find(panSave->cbCodePage->currentText().toStdString());
  const TCodePage v2Chosen = V2CodePageOf(panSave->cbV2CodePage->currentText());
  if (!chosen || (*chosen == FCurrentTrack.CodePage && v2Chosen == FCurrentTrack.V2CodePage))
    return;
  FCurrentTrack.CodePage = *chosen;
  FCurrentTrack.V2CodePage = v2Chosen;
  StoreCodePage(*chosen);
  StoreV2CodePage(v2Chosen);
  const TWaitCursor wait;
  const int selected = SelectedIndex();
  std::vector<std::string> lines = ListModel().Lines();
  RereadListLines(lines, FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  lbFiles->SetLines(std::move(lines));
  SelectIndex(selected);
  if (selected >= 0) lbFilesClick();
}

// The save controls take the panel's width under the tag panel.
void TfrmMain::ArrangePanel() {
  panSave->setGeometry(0, TTagPanel::kHeight, panInfo->width(),
                       panInfo->height() - TTagPanel::kHeight);
}

std::string TfrmMain::BuildTargetName(std::string_view pattern,
                                      const std::string& currentPath) const {
  return ::sorrelwright::BuildTargetName(pattern, NamingFieldsOf(panTags->V2Fields()), currentPath);
}

// The name part of the shown file's target, whether or not the file is still there.
void TfrmMain::ShowTargetName() {
  panSave->lbNewFileName->setText(
      PathToQString(platform::FileNamePart(BuildTargetName(NamingFormat, FCurrentFile))));
}

void TfrmMain::UpdateNewFileName() {
  if (platform::FileExists(FCurrentFile)) {
    ShowTargetName();
  } else {
    panSave->lbNewFileName->setText(QString::fromLatin1(kFileMoved));
  }
}

void TfrmMain::btnSaveClick() {
  std::optional<TWaitCursor> wait(std::in_place);
  QCoreApplication::processEvents();
  if (SelectedIndex() < 0 || !platform::FileExists(FCurrentFile)) return;

  TSaveRequest request;
  request.Path = FCurrentFile;
  request.NamingPattern = NamingFormat;
  request.Rename = panSave->cbRenameFile->isChecked();
  request.KeepPictures = panSave->cbKeepPictures->isChecked();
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

void TfrmMain::lbNewFileNameClick() {
  TfrmFileNamer dialog(this);
  dialog.edNaming->setText(ToQString(NamingFormat));
  if (dialog.exec() != QDialog::Accepted) return;
  NamingFormat = ToStdString(dialog.edNaming->text());
  StoreNamingFormat(NamingFormat);
  // Shows the computed name even when the file has gone; the next edit says so.
  ShowTargetName();
}

// The mover opens with the settings of its last run; the confirmation is always left to tick.
void TfrmMain::Save1Click() {
  menuitemSortClick();
  TfrmFileMover dialog(FPrompts, this);
  dialog.FLines = ListModel().Lines();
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

}  // namespace sorrelwright
