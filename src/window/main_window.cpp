/*
 * Builds the main window and switches it between a small start state and a taller list state. The
 * constructor creates the controls once; ShowStartState and ShowListState then show, hide and
 * resize them. Build order matters: BuildWindowControls makes panInfo and lbFiles, which
 * BuildPanel and BuildListMenu go on to use. Signals carry clicks, menu items and panel edits to
 * their handlers, while key presses and list mouse buttons are examined first by an event filter
 * on the whole application. Closing settles unsaved edits before it stops the search.
 */
#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "library/list_line.h"
#include "named.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "save_bar.h"
#include "stored_settings.h"
#include "tag_panel.h"
#include "undo_commands.h"
#include "window/file_list_model.h"
#include "window/file_list_view.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

const QString kProgressBlank = QString(46, QLatin1Char(' '));
// The start state's controls stand below the menu bar, which adds its height to the window's.
constexpr int kBelowMenu = TfrmMain::kMenuBarHeight;
constexpr int kStartHeight = kBelowMenu + 120;
// Coming back from the list state the window is 30 pixels taller than at launch.
constexpr int kStartAgainHeight = kBelowMenu + 150;
constexpr int kTop = 100;
constexpr int kLeft = 100;
constexpr int kTimerInterval = 100;

}  // namespace

// Takes a number counted from 1, so callers add one to the row: row 0 of 12 entries reads "1 of
// 12".
QString TfrmMain::PositionText(int number, int count) {
  return QStringLiteral("%1 of %2").arg(number).arg(count);
}

QString TfrmMain::Caption(const QString& title) {
  return title + QString(47, QLatin1Char(' ')) + QStringLiteral("https://sorrelwright.example.org");
}

// CustomizeWindowHint limits the title bar to the hints listed here, which leaves the window
// without a maximize button.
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
  // Last in the focus chain, where the Undo button of the start state is.
  btnStop = Named(new QPushButton(QStringLiteral("Stop"), this), "btnStop");
  btnStop->setGeometry(10, kBelowMenu + 80, 75, 25);
  // Qt does not fire the shortcut of a hidden button, so Escape acts only while Stop is showing.
  btnStop->setShortcut(QKeySequence(Qt::Key_Escape));
  btnStop->hide();
  connect(btnStop, &QPushButton::clicked, this, &TfrmMain::btnStopClick);
  // Installed on the application, so eventFilter sees keys and mouse events before the child
  // controls they are meant for.
  qApp->installEventFilter(this);
  FormCreate();
}

// Covers a window destroyed without being closed. After a normal close FFinder is already empty
// and the second reset does nothing.
TfrmMain::~TfrmMain() {
  FormClose();
}

// The start controls get fixed positions outside the layout, so they can share the window with the
// stacked list controls; each state hides the other's set.
void TfrmMain::BuildWindowControls() {
  btnStart = Named(new QPushButton(QStringLiteral("Start"), this), "btnStart");
  btnStart->setGeometry(10, kBelowMenu + 10, 75, 25);
  connect(btnStart, &QPushButton::clicked, this, &TfrmMain::btnStartClick);

  lbProgress_Files = Named(new QLabel(kProgressBlank, this), "lbProgress_Files");
  lbProgress_Files->setGeometry(95, kBelowMenu + 15, kWidth - 95 - 10, 16);
  lbProgress_LastPath = Named(new QLabel(kProgressBlank, this), "lbProgress_LastPath");
  lbProgress_LastPath->setGeometry(10, kBelowMenu + 50, kWidth - 10 - 10, 16);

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
  // Keeps the layout from forcing a minimum size on the window, so the heights set by the two
  // state methods decide.
  stack->setSizeConstraint(QLayout::SetNoConstraint);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(lbCurrentFile);
  // The stretch of 1 gives the list the spare height when the window grows; panInfo has a fixed
  // height.
  stack->addWidget(lbFiles, 1);
  stack->addWidget(panInfo);
  // Later siblings are stacked above earlier ones, so the button is lifted over the list controls
  // created after it.
  btnStart->raise();

  mainTimer = Named(new QTimer(this), "mainTimer");
  mainTimer->setInterval(kTimerInterval);
  connect(mainTimer, &QTimer::timeout, this, &TfrmMain::mainTimerTimer);
  mainTimer->start();
}

void TfrmMain::BuildList() {
  lbFiles = Named(new TFileListView(this), "lbFiles");
  // With this policy Qt sends customContextMenuRequested, which BuildListMenu connects to the
  // popup menu.
  lbFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  lbFiles->hide();
  connect(lbFiles, &TFileListView::UserSelected, this, &TfrmMain::lbFilesClick);
}

// The tag panel on top, the save controls under it.
void TfrmMain::BuildPanel() {
  panTags = new TTagPanel(panInfo);
  // The stored code pages are loaded first because the save bar is constructed with them.
  FCurrentTrack.CodePage = StoredCodePage();
  FCurrentTrack.V2CodePage = StoredV2CodePage();
  panSave = new TSaveBar(panInfo, FCurrentTrack.CodePage, FCurrentTrack.V2CodePage);
  panSave->setGeometry(0, TTagPanel::kHeight, kWidth, kPanelHeight - TTagPanel::kHeight);
  connect(panTags, &TTagPanel::fieldsChanged, this, [this] {
    // With no file shown there is nothing to name or save, so the commands stay as ClearPanel or
    // ShowSelected left them.
    if (FCurrentFile.empty()) return;
    if (!FSelectionLines.empty()) {  // each file is named after its own values
      panSave->EnableCommands(true, true);
      return;
    }
    UpdateNewFileName();
    // The first flag is for Save and the second for Skip: a single file needs an artist and a
    // title to be saved but can be skipped without them.
    panSave->EnableCommands(panTags->HasArtistAndTitle(), true);
  });
  connect(panSave, &TSaveBar::saveRequested, this, &TfrmMain::btnSaveClick);
  connect(panSave, &TSaveBar::skipRequested, this, &TfrmMain::btnSkipClick);
  connect(panSave, &TSaveBar::codePagesChanged, this, &TfrmMain::cbCodePageChange);
  connect(panSave, &TSaveBar::namingRequested, this, &TfrmMain::lbNewFileNameClick);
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
  popMenuFileList->addSeparator();
  // The naming dialog from the keyboard (F2 anywhere in the window), as a click on the name does.
  NamingPattern1 = addItem("NamingPattern1", QStringLiteral("&Naming pattern..."));
  NamingPattern1->setShortcut(QKeySequence(Qt::Key_F2));
  // A shortcut held only by the popup menu would not cover the window, so the action is added to
  // the window too.
  addAction(NamingPattern1);
  FixSelected1 = addItem("FixSelected1", QStringLiteral("&Fix selected..."));
  FixSelected1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  addAction(FixSelected1);

  connect(RemoveFilesallreadyfixed1, &QAction::triggered, this,
          &TfrmMain::RemoveFilesallreadyfixed1Click);
  connect(Keeponlyfilesthathasversion1ID3information1, &QAction::triggered, this,
          &TfrmMain::Keeponlyfilesthathasversion1ID3information1Click);
  connect(menuitemSort, &QAction::triggered, this, &TfrmMain::menuitemSortClick);
  connect(Save1, &QAction::triggered, this, &TfrmMain::Save1Click);
  connect(NamingPattern1, &QAction::triggered, this, [this] {
    // The shortcut also works in the start state, where the panel is hidden and there is no entry
    // to name.
    if (!panInfo->isHidden()) lbNewFileNameClick();
  });
  connect(FixSelected1, &QAction::triggered, this, [this] {
    if (!panInfo->isHidden()) FixSelected1Click();
  });
  connect(lbFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    // The position is relative to the list's viewport, not its frame, and is mapped from there.
    // popup returns at once instead of waiting for a choice.
    popMenuFileList->popup(lbFiles->viewport()->mapToGlobal(position));
  });
}

void TfrmMain::FormCreate() {
  resize(kWidth, kStartHeight);
  move(kLeft, kTop);
  FNamingFormat = StoredNamingFormat();
}

void TfrmMain::FormClose() {
  // Stops a running search and waits for its thread.
  FFinder.reset();
}

// Cancel, or a save that fails, keeps the window open. The question comes before FormClose, so a
// refused close leaves a running search alone.
void TfrmMain::closeEvent(QCloseEvent* event) {
  if (!LeaveShownEntry()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TfrmMain::ShowListState(bool fromSearch) {
  setMinimumHeight(kBelowMenu + kListHeight);
  resize(width(), kBelowMenu + kListHeight);
  move(x(), kTop);
  btnStart->hide();
  Undo->SetButtonVisible(false);
  lbProgress_LastPath->hide();
  lbProgress_Files->hide();
  lbCurrentFile->show();
  lbFiles->show();
  panInfo->show();
  // Only a search that found something writes the list file; an empty result leaves the earlier
  // file as it was.
  if (fromSearch && ListModel().Count() > 0) (void)SaveListFile(kListFileName, ListModel().Lines());
  lbFiles->SelectIndex(0);
  // Called directly because the list's UserSelected signal is meant for selections made by a
  // person. It also clears the panel when the list is empty.
  ShowSelected();
  lbFiles->setFocus();
}

void TfrmMain::ShowStartState() {
  panInfo->hide();
  lbFiles->hide();
  Undo->SetButtonVisible(true);
  // Must come before the resize: the minimum set by ShowListState would otherwise hold the window
  // at list height.
  setMinimumHeight(0);
  resize(width(), kStartAgainHeight);
  btnStart->setEnabled(true);
  btnStart->show();
  lbCurrentFile->clear();
  lbProgress_LastPath->show();
  lbProgress_LastPath->clear();
  lbProgress_Files->show();
  lbProgress_Files->setText(FSaveNote);
  FSaveNote.clear();
}

// Alt with comma copies from the file name's values and Alt with period from the version 1 tag,
// provided the shown file still exists. Other modifiers held along with Alt make no difference.
bool TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!modifiers.testFlag(Qt::AltModifier) || !platform::FileExists(FCurrentFile)) return false;
  if (key == Qt::Key_Comma) {
    panTags->CopyAllFromFile();
    return true;
  }
  if (key == Qt::Key_Period) {
    panTags->CopyAllFromV1();
    return true;
  }
  return false;
}

// Delete takes the same path as Skip, including its ActsTooSoon check. Holding the key therefore
// does not race down the list: a repeat arriving within the double-click interval after an entry
// is shown is ignored.
bool TfrmMain::lbFilesKeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  btnSkipClick();
  return true;
}

// Only the left button selects in the list: a right-click opens the list's menu (the context
// menu event still comes) and leaves the selection, and so the shown entry, as it is.
bool TfrmMain::IsListButtonPress(QObject* watched, QEvent* event) const {
  // Item views receive their mouse events on the viewport, so that is the object to compare, not
  // lbFiles.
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

// Returning true swallows an event, which is done just for the list's other mouse buttons. Keys go
// on to their control even after a command has acted on them.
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

// The save controls take the panel's width under the tag panel.
void TfrmMain::ArrangePanel() {
  panSave->setGeometry(0, TTagPanel::kHeight, panInfo->width(),
                       panInfo->height() - TTagPanel::kHeight);
}

}  // namespace sorrelwright
