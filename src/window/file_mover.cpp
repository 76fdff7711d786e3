/*
 * Runs the dialog that moves the listed files into folders, in three stages. First the root, the
 * layout and the file minimum are chosen. Then btnMoveFilesClick rereads the tags and ShowPlan
 * builds and shows a plan, which Back discards. Last, RunPlan carries the plan out and ShowSummary
 * reports on it. SetChoosing switches between the first two stages; FRunning and FRan mark a run
 * in progress or finished, which matters because the dialog goes on handling events while files
 * move.
 */
#include "file_mover.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <climits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "journal_trim.h"
#include "library/list_line.h"
#include "library/list_reread.h"
#include "library/move_layout.h"
#include "library/mover.h"
#include "move_plan_view.h"
#include "platform/file_queries.h"
#include "qt_text.h"
#include "screen_centre.h"
#include "wait_cursor.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

constexpr int kWidth = 509;
constexpr int kHeight = 270;
// The size the dialog grows to, at least, when it shows the plan.
constexpr int kPlanWidth = 780;
constexpr int kPlanHeight = 580;
// PlaceControls starts the plan's controls 20 pixels above this, at 184, which is 6 below the end
// of cbConfirm (158 + 20).
constexpr int kPlanTop = 204;

QFont ArialPixels(int pixels, bool bold = false) {
  QFont font("Arial");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Why a typed root cannot be taken; empty when it can (or when nothing is typed).
QString RootProblem(const QString& root) {
  // Nothing typed gives no message, so a caller that needs a root has to test for emptiness
  // itself, as edRootPathChange does.
  if (root.isEmpty()) return {};
  const std::string path = PathFromQString(root);
  // A relative path would depend on the program's working directory, which the dialog does not
  // show.
  if (!path.starts_with('/')) return "Type the whole path of a folder, beginning with \"/\".";
  if (platform::FolderExists(path)) return {};
  if (platform::FileExists(path)) return "Not a folder: " + root;
  return "No such folder: " + root;
}

// The root as the plan takes it: without the "/" at its end, which the plan adds.
std::string PlanRoot(const QString& root) {
  std::string path = PathFromQString(root);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "/music//" has become "/music" by now. "/" is kept by the loop, which leaves one character,
  // and turns empty here, so that the "/" the plan adds is not doubled.
  return path == "/" ? std::string() : path;
}

QTableWidget* NewTable(QWidget* parent, const char* name) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(name);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setWordWrap(false);
  return table;
}

QPushButton* NewButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // With auto-default off, keyboard focus alone does not make one of these the dialog's default
  // button; ShowPlan and ShowSummary name that button themselves.
  button->setAutoDefault(false);
  button->hide();
  return button;
}

// The lines whose file did not move, in the list's order, each with its reason added to the
// outcome: the failure reported, the plan's reason, or a stop before its turn.
std::vector<std::string> NotMovedLines(const TMovePlan& plan, const std::vector<std::string>& lines,
                                       const std::unordered_set<std::string>& moved,
                                       std::unordered_map<std::string, std::string> why,
                                       TRunOutcome& outcome) {
  // `why` arrives holding the failures reported during the run and is completed here, which is why
  // it is taken by value. If two of five songs moved, one failed and the run was then stopped, the
  // other two get their entries in this loop.
  for (const TMoveAction& action : plan.Actions) {
    if (action.CoverImage && why.contains(action.Source)) ++outcome.CoversLeft;
    // A folder to create has no line in the list, and covers are only counted, so neither gets a
    // reason.
    if (action.Kind == TMoveActionKind::CreateFolder || action.CoverImage) continue;
    if (moved.contains(action.Source) || why.contains(action.Source)) continue;
    const bool reported = action.Kind == TMoveActionKind::ReportError;
    why.emplace(action.Source, reported ? action.Error : std::string(kNotReached));
  }
  outcome.Listed = lines.size();
  // Counts distinct source paths, since `moved` is a set; a file listed twice counts once here but
  // twice in Listed.
  outcome.Moved = moved.size();
  std::vector<std::string> notMoved;
  for (const std::string& line : lines) {
    const TListItem item = DecodeListLine(line);
    const auto left = why.find(item.FileName);
    // A line without an entry in `why` is not reported as left behind. Going through the lines and
    // not the actions is what keeps the list's order.
    if (left == why.end()) continue;
    notMoved.push_back(line);
    outcome.Left.emplace_back(item.FileName, left->second);
  }
  return notMoved;
}

// The place of a layout in kMoveLayouts, which is the order of the radio items.
std::size_t ItemIndex(TMoveLayout layout) {
  // The search stops at the last place even without a match, so the result can be used as an index
  // into kMoveLayouts and FMoveTypeItems.
  std::size_t index = 0;
  while (index + 1 < std::size(kMoveLayouts) && kMoveLayouts[index].Layout != layout) ++index;
  return index;
}

}  // namespace

// PlaceControls is called directly because a hidden widget gets its resize event only when it is
// shown. It uses the controls through their pointers, so CreateControls has to run first.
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
  // The full int range keeps SetMinFilesInFolder from being clamped; zero and negative numbers
  // therefore reach the plan's settings as they are.
  edMinFilesInFolder->setRange(INT_MIN, INT_MAX);
  edMinFilesInFolder->setValue(3);
  edMinFilesInFolder->setFont(ArialPixels(21, true));
  edMinFilesInFolder->setGeometry(10, 22, 70, 34);
  Label2 = new QLabel(gbSettings);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setProperty("HelpKeyword", FLabel2Template);
  // Called by hand because the value was set before the signal is connected. The handler writes to
  // Label2, which therefore has to exist already.
  edMinFilesInFolderChange();
  connect(edMinFilesInFolder, &QSpinBox::valueChanged, this,
          &TfrmFileMover::edMinFilesInFolderChange);

  edRootPath = new QLineEdit(this);
  edRootPath->setObjectName("edRootPath");
  edRootPath->setPlaceholderText("Type or paste the folder to move the files into, or choose it");
  // The handler uses lbRootProblem and cbConfirm, both created further down, so no text may be set
  // in the field before they exist.
  connect(edRootPath, &QLineEdit::textChanged, this, &TfrmFileMover::edRootPathChange);
  lbRootProblem = new QLabel(this);
  lbRootProblem->setObjectName("lbRootProblem");
  lbRootProblem->setStyleSheet("color: #b00000");
  btnSelectFolder = new QPushButton("...", this);
  btnSelectFolder->setObjectName("btnSelectFolder");
  connect(btnSelectFolder, &QPushButton::clicked, this, &TfrmFileMover::btnSelectFolderClick);

  Label1 = new QLabel("This process will move your files in to directories.", this);
  Label1->setObjectName("Label1");
  Label1->setFont(ArialPixels(13, true));
  cbConfirm = new QCheckBox("I understand this no problem man", this);
  cbConfirm->setObjectName("cbConfirm");
  // Disabled until edRootPathChange finds a root it can accept.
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
  CreatePlanControls();
}

void TfrmFileMover::CreatePlanControls() {
  lbPlanSummary = new QLabel(this);
  lbPlanSummary->setObjectName("lbPlanSummary");
  lbPlanSummary->setWordWrap(true);
  lbPlanSummary->hide();
  cbTakeCovers = new QCheckBox(
      "Take cover images along (*.jpg, *.jpeg, *.png of a folder whose "
      "songs all go to one album folder)",
      this);
  cbTakeCovers->setObjectName("cbTakeCovers");
  cbTakeCovers->hide();
  // Whether covers go along changes the plan itself, so each toggle builds it anew. ShowPlan
  // ignores toggles that come while no plan is on show.
  connect(cbTakeCovers, &QCheckBox::toggled, this, &TfrmFileMover::ShowPlan);
  tabPlan = new QTabWidget(this);
  tabPlan->setObjectName("tabPlan");
  tvMoves = NewTable(tabPlan, "tvMoves");
  tvFolders = NewTable(tabPlan, "tvFolders");
  tvNotMoved = NewTable(tabPlan, "tvNotMoved");
  lwStaysBehind = new QListWidget(tabPlan);
  lwStaysBehind->setObjectName("lwStaysBehind");
  // ShowPlan writes the counts into the tab titles by position, 0 to 3, so the order here and
  // there must agree.
  tabPlan->addTab(tvMoves, "Files");
  tabPlan->addTab(tvFolders, "Folders");
  tabPlan->addTab(tvNotMoved, "Not moved");
  tabPlan->addTab(lwStaysBehind, "Stays behind");
  tabPlan->hide();
  edSummary = new QPlainTextEdit(this);
  edSummary->setObjectName("edSummary");
  edSummary->setReadOnly(true);
  edSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
  edSummary->hide();

  btnStartMove = NewButton(this, "Start Moving", "btnStartMove");
  connect(btnStartMove, &QPushButton::clicked, this, &TfrmFileMover::RunPlan);
  btnBack = NewButton(this, "Back", "btnBack");
  connect(btnBack, &QPushButton::clicked, this, &TfrmFileMover::btnBackClick);
  btnStop = NewButton(this, "Stop", "btnStop");
  connect(btnStop, &QPushButton::clicked, this, [this] {
    // Only raises a flag, which PerformMoves asks for through the StopRequested callback. The
    // click can arrive during a run because the Progress callback processes events.
    FStopRequested = true;
    btnStop->setEnabled(false);
    btnStop->setText("Stopping...");
  });
  btnClose = NewButton(this, "Close", "btnClose");
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFileMover::CreateMoveTypeItems() {
  rgMoveType = new QGroupBox(" Move Type ", this);
  rgMoveType->setObjectName("rgMoveType");
  int top = 20;
  // Items are created in the order of kMoveLayouts, so an item's position is also the place of its
  // layout; MoveLayout and SetMoveLayout depend on that.
  for (const TMoveLayoutName& name : kMoveLayouts) {
    auto* item = new QRadioButton(ToQString(name.Caption), rgMoveType);
    item->setObjectName(QStringLiteral("rgMoveTypeItem%1").arg(FMoveTypeItems.size()));
    // With a step of 24 the second item ends at 64, inside the box of height 74. A third would
    // reach from 68 to 88, so another layout needs a higher box in PlaceControls.
    item->setGeometry(10, top, 180, 20);
    top += 24;
    FMoveTypeItems.push_back(item);
  }
  rbGenreArtistAlbum = FMoveTypeItems[ItemIndex(TMoveLayout::GenreArtistAlbum)];
  rbArtistAlbum = FMoveTypeItems[ItemIndex(TMoveLayout::ArtistAlbum)];
  // Checks the layout that default settings have, so the dialog opens with one chosen. The items
  // must exist by now.
  SetMoveLayout(TMoveSettings().Layout);
}

// Controls along the right and bottom edges follow them when the dialog grows.
void TfrmFileMover::PlaceControls() {
  const int w = width();
  const int h = height();
  rgMoveType->setGeometry(8, 8, 200, 74);
  gbSettings->setGeometry(216, 8, w - 224, 74);
  Label2->setGeometry(88, 18, gbSettings->width() - 96, 48);
  // The field ends at w - 40, which leaves 4 pixels before the button at w - 36.
  edRootPath->setGeometry(8, 94, w - 48, 22);
  btnSelectFolder->setGeometry(w - 36, 94, 28, 22);
  lbRootProblem->setGeometry(8, 117, w - 16, 16);
  Label1->setGeometry(8, 136, w - 16, 18);
  cbConfirm->setGeometry(8, 158, w - 16, 20);
  btnMoveFiles->setGeometry(8, h - 60, 100, 28);
  // In the place of "Move Files", which is hidden while they show.
  btnStartMove->setGeometry(8, h - 60, 120, 28);
  btnBack->setGeometry(136, h - 60, 80, 28);
  btnStop->setGeometry(8, h - 60, 120, 28);
  btnClose->setGeometry(8, h - 60, 120, 28);
  // The button row ends with btnBack at 136 + 80 = 216; the artist label starts 8 pixels further
  // on.
  const int buttonsEnd = 224;
  lbCurrentArtist->setGeometry(buttonsEnd, h - 56, w - buttonsEnd - 8, 20);
  pbMain->setGeometry(0, h - 18, w, 18);
  // The plan area ends 8 pixels above the button row, which starts at h - 60.
  PlacePlanControls(kPlanTop - 20, h - 68);
}

void TfrmFileMover::PlacePlanControls(int top, int bottom) {
  const int w = width();
  lbPlanSummary->setGeometry(8, top, w - 16, 34);
  cbTakeCovers->setGeometry(8, top + 36, w - 16, 20);
  // The minimum keeps the height positive while the dialog is small. At a height of 270, bottom is
  // 202 and 202 - 184 - 60 = -42, so 40 is used; at 580 the tabs get 512 - 184 - 60 = 268.
  tabPlan->setGeometry(8, top + 60, w - 16, std::max(40, bottom - top - 60));
  // Takes the space of the covers box and the tabs together; ShowSummary hides both before it
  // shows this.
  edSummary->setGeometry(8, top + 36, w - 16, std::max(40, bottom - top - 36));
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
  // An index out of range leaves the present choice alone. Checking one item unchecks the others,
  // as radio buttons with the same parent exclude each other.
  if (index >= 0 && static_cast<std::size_t>(index) < FMoveTypeItems.size())
    FMoveTypeItems[static_cast<std::size_t>(index)]->setChecked(true);
}

TMoveLayout TfrmFileMover::MoveLayout() const {
  const int index = MoveTypeIndex();
  // With no item checked, the index is -1 and the default layout is used in its place.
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

void TfrmFileMover::SetCodePages(const TCodePage& codePage, const TCodePage& v2CodePage) {
  // Both pages are used when btnMoveFilesClick rereads the tags; setting them later does not alter
  // a plan already shown.
  FCodePage = codePage;
  FV2CodePage = v2CodePage;
}

void TfrmFileMover::edRootPathChange() {
  const QString root = edRootPath->text();
  const QString problem = RootProblem(root);
  lbRootProblem->setText(problem);
  // RootProblem has no message for an empty root, so emptiness is tested separately.
  cbConfirm->setEnabled(!root.isEmpty() && problem.isEmpty());
}

void TfrmFileMover::btnSelectFolderClick() {
  const QString current = edRootPath->text();
  const bool currentExists = !current.isEmpty() && platform::FolderExists(PathFromQString(current));
  // The chooser opens at the typed folder if that exists, otherwise at the home folder.
  const QString start = currentExists ? current : QDir::homePath();
  QString chosen = FPrompts.ChooseFolder(this, "Root Location to move files to", "/", start);
  if (chosen.isEmpty()) chosen = current;  // cancelled: the dialog leaves the previous root
  // A cancelled choice has become the old text by now, and setting an equal text emits no
  // textChanged. A folder that does not exist leaves the field as typed.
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

void TfrmFileMover::SetChoosing(bool choosing) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           gbSettings, rgMoveType, edRootPath, btnSelectFolder, cbConfirm, btnMoveFiles}) {
    control->setEnabled(choosing);
  }
  if (choosing) {
    // The loop above has enabled everything, so the two handlers now set cbConfirm by the root and
    // btnMoveFiles by the tick again. They have to run after the loop.
    edRootPathChange();
    cbConfirmClick();
  }
  for (QWidget* control :
       std::initializer_list<QWidget*>{lbPlanSummary, cbTakeCovers, tabPlan, btnStartMove, btnBack})
    control->setVisible(!choosing);
  // btnStartMove occupies the same corner, so one of the two must be hidden.
  btnMoveFiles->setVisible(choosing);
}

// The plan, built from the files' tags as they are now, is shown; nothing moves yet.
void TfrmFileMover::btnMoveFilesClick() {
  // The dialog only ever grows here: 509 x 270 becomes 780 x 580, and 900 x 400 becomes 900 x 580.
  // A dialog already large enough stays where the user put it.
  if (width() < kPlanWidth || height() < kPlanHeight) {
    resize(std::max(width(), kPlanWidth), std::max(height(), kPlanHeight));
    CentreOnScreen(this);
  }
  // The reread works on a copy. FLines keeps the list as it was given, so after Back the next plan
  // starts from it again.
  FPlanLines = FLines;
  {
    TWaitCursor hourglass;
    // The list may hold texts read in another code page (a saved list, say): the folders are
    // named after the tags as the panel reads them now.
    RereadListLines(FPlanLines, FCodePage, FV2CodePage);
  }
  // Must come before ShowPlan, which returns at once while lbPlanSummary is hidden.
  SetChoosing(false);
  ShowPlan();
}

void TfrmFileMover::ShowPlan() {
  // A toggle of cbTakeCovers can lead here as well, so this refuses when no plan is on show and
  // during or after a run, when FPlan must stay as executed. isVisibleTo(this) asks whether the
  // label itself is hidden, not whether the dialog is on screen.
  if (!lbPlanSummary->isVisibleTo(this) || FRunning || FRan) return;
  TWaitCursor hourglass;
  std::vector<TListItem> items;
  items.reserve(FPlanLines.size());
  // FPlanLines was already reread, so a new plan for another covers setting does not read the tags
  // again.
  for (const std::string& line : FPlanLines) items.push_back(DecodeListLine(line));
  TMoveSettings settings;
  settings.Root = PlanRoot(edRootPath->text());
  settings.Layout = MoveLayout();
  settings.MinFilesInFolder = edMinFilesInFolder->value();
  settings.TakeCoverImages = cbTakeCovers->isChecked();
  FPlan = PlanMoves(items, settings);
  const TPlanCounts counts = CountPlan(FPlan);
  lbPlanSummary->setText(PlanSummaryText(counts));
  FillMovesTable(tvMoves, FPlan);
  FillFoldersTable(tvFolders, FPlan);
  FillNotMovedTable(tvNotMoved, FPlan);
  FillStaysBehindList(lwStaysBehind, FPlan);
  tabPlan->setTabText(0, QString("Files (%1)").arg(counts.Songs + counts.Covers));
  tabPlan->setTabText(1, QString("Folders (%1)").arg(counts.Folders));
  tabPlan->setTabText(2, QString("Not moved (%1)").arg(counts.NotMoved));
  tabPlan->setTabText(3, QString("Stays behind (%1)").arg(counts.StaysBehind));
  btnStartMove->setText(QString("Move %1 Files").arg(counts.Songs + counts.Covers));
  btnStartMove->setDefault(true);
}

void TfrmFileMover::btnBackClick() {
  // Drops the plan and its lines; FLines is untouched, and the dialog keeps its larger size.
  FPlan = {};
  FPlanLines.clear();
  SetChoosing(true);
}

void TfrmFileMover::RunPlan() {
  // Set before anything moves, because events are processed between files: from here on, reject
  // and closeEvent refuse to close the dialog and ShowPlan leaves FPlan alone.
  FRunning = true;
  FStopRequested = false;
  for (QWidget* control : std::initializer_list<QWidget*>{cbTakeCovers, btnStartMove, btnBack})
    control->setEnabled(false);
  btnStartMove->hide();
  btnBack->hide();
  btnStop->setText("Stop");
  btnStop->setEnabled(true);
  btnStop->show();
  btnStop->setFocus();
  // A maximum of 0 would make the bar a busy indicator; an empty list shows a full bar.
  pbMain->setRange(0, std::max<int>(1, static_cast<int>(std::min<std::size_t>(
                                           FPlan.LineCount, static_cast<std::size_t>(INT_MAX)))));
  pbMain->setValue(0);
  pbMain->show();

  std::unordered_set<std::string> moved;                // songs
  std::unordered_map<std::string, std::string> failed;  // source, why
  TRunOutcome outcome;
  TMoveCallbacks callbacks;
  callbacks.ArtistChanged = [this](std::string_view artist) {
    lbCurrentArtist->setText(ToQString(artist));
  };
  // Between files the dialog answers: the bar moves and Stop can be pressed.
  callbacks.Progress = [this](std::size_t done) {
    // Limited while still a std::size_t, so a count beyond the bar's maximum cannot wrap when it
    // becomes an int.
    pbMain->setValue(
        static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(pbMain->maximum()))));
    QCoreApplication::processEvents();
  };
  callbacks.Moved = [&](const TMoveAction& action) {
    // Covers are only counted. `moved` must hold songs alone, since its size becomes the number of
    // songs moved.
    if (action.CoverImage) {
      ++outcome.CoversMoved;
    } else {
      moved.insert(action.Source);
    }
  };
  // emplace keeps the first error of a source if more follow. Errors of covers land here too, and
  // NotMovedLines counts those as covers left.
  callbacks.Failed = [&](const TMoveError& error) { failed.emplace(error.Source, error.Error); };
  callbacks.StopRequested = [this] { return FStopRequested; };
  const TJournal journal = TJournal::ForUser();
  const TMoveSummary summary = PerformMoves(FPlan, callbacks, &journal);
  TrimJournalInBackground(journal);
  FRunning = false;
  FRan = true;
  // After a stop the bar stays where the run ended; otherwise it is filled, even if no progress
  // was reported.
  if (!summary.Stopped) pbMain->setValue(pbMain->maximum());

  outcome.Stopped = summary.Stopped;
  outcome.RemovedFolders = summary.RemovedFolders;
  FLines.clear();
  // Uses the reread lines the plan was made from, so their file names match the sources of its
  // actions. `failed` is handed over, as nothing needs it afterwards.
  FNotMoved = NotMovedLines(FPlan, FPlanLines, moved, std::move(failed), outcome);
  ShowSummary(outcome);
}

void TfrmFileMover::ShowSummary(const TRunOutcome& outcome) {
  btnStop->hide();
  tabPlan->hide();
  cbTakeCovers->hide();
  lbPlanSummary->setText(outcome.Stopped ? "The run was stopped." : "The run is done.");
  edSummary->setPlainText(RunSummaryText(outcome));
  edSummary->show();
  btnClose->show();
  btnClose->setDefault(true);
  btnClose->setFocus();
  lbCurrentArtist->clear();
}

void TfrmFileMover::reject() {
  // PerformMoves is still at work further up the call stack, using FPlan and the callbacks, so the
  // dialog must not go away now. Stop is the way to end a run early.
  if (FRunning) return;
  if (FRan) {
    // After a run the dialog ends as accepted however it is left, by Close, by Escape or from the
    // title bar, since files may have moved.
    accept();
    return;
  }
  QDialog::reject();
}

void TfrmFileMover::closeEvent(QCloseEvent* event) {
  if (FRunning) {
    // Closing from the title bar is refused during a run. At other times QDialog::closeEvent calls
    // reject() on a visible dialog, so the case of a finished run is dealt with there.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace sorrelwright
