#include "window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "library/list_line.h"
#include "platform/files.h"
#include "window/file_list_model.h"
#include "window/prompts.h"
#include "window/qt_text.h"
#include "window/stored_settings.h"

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
  btnStart = new QPushButton(QStringLiteral("Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnStart->setGeometry(10, 10, 75, 25);
  connect(btnStart, &QPushButton::clicked, this, &TfrmMain::btnStartClick);

  lbProgress_Files = new QLabel(kProgressBlank, this);
  lbProgress_Files->setObjectName(QStringLiteral("lbProgress_Files"));
  lbProgress_Files->setGeometry(95, 15, kWidth - 95 - 10, 16);
  lbProgress_LastPath = new QLabel(kProgressBlank, this);
  lbProgress_LastPath->setObjectName(QStringLiteral("lbProgress_LastPath"));
  lbProgress_LastPath->setGeometry(10, 50, kWidth - 10 - 10, 16);

  // The list state stacks the position line, the list and the panel; hidden ones take no room.
  lbCurrentFile = new QLabel(QStringLiteral("..."), this);
  lbCurrentFile->setObjectName(QStringLiteral("lbCurrentFile"));
  lbCurrentFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbCurrentFile->hide();

  FListModel = new TFileListModel(this);
  lbFiles = new QListView(this);
  lbFiles->setObjectName(QStringLiteral("lbFiles"));
  lbFiles->setUniformItemSizes(true);
  lbFiles->setModel(FListModel);
  lbFiles->setItemDelegate(new TFileListDelegate(lbFiles));
  lbFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  lbFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  lbFiles->hide();
  // The selection, not the current row: a mouse press makes a row current before it selects
  // it, and focus coming into the list makes a row current without selecting it.
  connect(lbFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!FSelectingInCode) lbFilesClick();
  });

  panInfo = new QFrame(this);
  panInfo->setObjectName(QStringLiteral("panInfo"));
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

  mainTimer = new QTimer(this);
  mainTimer->setObjectName(QStringLiteral("mainTimer"));
  mainTimer->setInterval(kTimerInterval);
  connect(mainTimer, &QTimer::timeout, this, &TfrmMain::mainTimerTimer);
  mainTimer->start();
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

int TfrmMain::SelectedIndex() const {
  const QModelIndexList rows = lbFiles->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TfrmMain::SelectIndex(int index) {
  FSelectingInCode = true;
  if (index >= 0 && index < FListModel->Count()) {
    lbFiles->selectionModel()->setCurrentIndex(FListModel->index(index),
                                               QItemSelectionModel::ClearAndSelect);
  } else {
    lbFiles->selectionModel()->clear();
  }
  FSelectingInCode = false;
}

void TfrmMain::SetListLines(std::vector<std::string> lines) {
  FSelectingInCode = true;
  FListModel->SetLines(std::move(lines));
  FSelectingInCode = false;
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
    SetListLines({});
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
  SetListLines({});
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
  FFinder = std::make_unique<TFileFinder>(true, "*.mp3", startFolder);
  btnUndo->hide();
  SetAppTitle(kAppTitleBusy);
  FFinder->SetCodePage(CurrentTrack.CodePage);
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
  SetListLines(std::move(lines));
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
    SetListLines(FFinder->Results());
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
  btnUndo->hide();
  lbProgress_LastPath->hide();
  lbProgress_Files->hide();
  lbCurrentFile->show();
  lbFiles->show();
  panInfo->show();
  if (FListModel->Count() == 0) return;
  if (fromSearch) (void)SaveListFile(kListFileName, FListModel->Lines());
  SelectIndex(0);
  lbFilesClick();
  lbFiles->setFocus();
}

void TfrmMain::ShowStartState() {
  panInfo->hide();
  lbFiles->hide();
  btnUndo->show();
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
    btnCopyAllFromFileClick();
    return true;
  }
  if (key == Qt::Key_Period) {
    btnCopyAllFromV1Click();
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
  if (watched == lbNewFileName) return NewFileNameEvent(event);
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

}  // namespace sorrelwright
