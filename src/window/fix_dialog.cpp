/*
 * Reads the given files on a worker thread, shows the planned changes in a table, then saves the
 * ticked ones on a second worker. The two runs share one thread member, one set of progress flags
 * and one timer, so they can never overlap: Apply becomes available only after the planning thread
 * has been joined. The timer's Poll notices the end of a run, joins the thread and passes to
 * PlanningDone or ApplyingDone according to FApplying. The window and the worker share the result
 * vectors without a lock, relying on that join before the window reads them.
 */
#include "fix_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "fix_preview_model.h"
#include "journal_trim.h"
#include "named.h"
#include "platform/paths.h"
#include "qt_text.h"

namespace sorrelwright {

namespace {

// How often the progress bar follows the worker.
constexpr int kPollMilliseconds = 50;

QString Files(std::size_t count) {
  return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

QString Quoted(const std::string& path) {
  return QLatin1Char('\'') + PathToQString(path) + QLatin1Char('\'');
}

}  // namespace

// Reading starts at once, before the dialog is shown. The paths must be stored first, since the
// worker walks FPaths.
TfrmFixSelected::TfrmFixSelected(std::vector<std::string> paths, const TFixSettings& settings,
                                 const TFixCodePages& codePages, QWidget* parent)
    : QDialog(parent), FPaths(std::move(paths)), FSettings(settings), FCodePages(codePages) {
  setObjectName(QStringLiteral("frmFixSelected"));
  setWindowTitle(QStringLiteral("Fix selected files"));
  resize(1100, 560);
  CreateControls();
  StartPlanning();
}

TfrmFixSelected::~TfrmFixSelected() {
  // The worker uses this object's members, so it must end before they are destroyed; destroying a
  // joinable std::thread would also end the program. The flag comes first so that the join waits
  // for one file at most.
  FStop = true;
  JoinWorker();
}

void TfrmFixSelected::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  lbCounts = Named(new QLabel(this), "lbCounts");
  lbCounts->setWordWrap(true);
  layout->addWidget(lbCounts);

  auto* ticks = new QHBoxLayout;
  ticks->addWidget(new QLabel(QStringLiteral("Set:"), this));
  for (const TFixField field : kFixFields) {
    auto* tick = new QCheckBox(FixFieldCaption(field), this);
    tick->setObjectName(QStringLiteral("cbSet") + FixFieldCaption(field));
    // The state is set before the signal is connected. Otherwise SettingsChanged would run here,
    // while cbRename and FModel do not exist yet.
    tick->setChecked(FSettings.Fields[static_cast<std::size_t>(field)]);
    connect(tick, &QCheckBox::toggled, this, &TfrmFixSelected::SettingsChanged);
    ticks->addWidget(tick);
    FFieldTicks.push_back(tick);
  }
  cbRename =
      Named(new QCheckBox(QStringLiteral("&Rename files after the pattern"), this), "cbRename");
  cbRename->setChecked(FSettings.Rename);
  connect(cbRename, &QCheckBox::toggled, this, &TfrmFixSelected::SettingsChanged);
  ticks->addStretch();
  ticks->addWidget(cbRename);
  layout->addLayout(ticks);

  // The model belongs to the dialog, not to the view, and both runs' results are reported from its
  // entries.
  FModel = new TFixPreviewModel(this);
  tvPreview = Named(new QTableView(this), "tvPreview");
  tvPreview->setAccessibleName(QStringLiteral("Files to fix"));
  tvPreview->setModel(FModel);
  tvPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvPreview->setSelectionMode(QAbstractItemView::SingleSelection);
  tvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvPreview->verticalHeader()->setDefaultSectionSize(20);
  layout->addWidget(tvPreview, 1);

  pbFix = Named(new QProgressBar(this), "pbFix");
  layout->addWidget(pbFix);
  memoSummary = Named(new QPlainTextEdit(this), "memoSummary");
  memoSummary->setReadOnly(true);
  memoSummary->setAccessibleName(QStringLiteral("What the fix did"));
  memoSummary->setMaximumHeight(120);
  memoSummary->hide();
  layout->addWidget(memoSummary);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnApply = Named(new QPushButton(QStringLiteral("&Apply"), this), "btnApply");
  btnStop = Named(new QPushButton(QStringLiteral("S&top"), this), "btnStop");
  btnClose = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnClose");
  for (QPushButton* button : {btnApply, btnStop, btnClose}) {
    // With no auto-default button, Enter in the dialog does not start a save by accident.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(btnApply, &QPushButton::clicked, this, &TfrmFixSelected::btnApplyClick);
  connect(btnStop, &QPushButton::clicked, this, &TfrmFixSelected::btnStopClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmFixSelected::reject);

  FPoll = new QTimer(this);
  FPoll->setInterval(kPollMilliseconds);
  connect(FPoll, &QTimer::timeout, this, &TfrmFixSelected::Poll);
}

// Starts from the settings given to the constructor, so whatever has no tick box carries over
// unchanged. Ticks are read by position but were set by field value, so kFixFields must list the
// fields in the order of their values, from 0.
TFixSettings TfrmFixSelected::ChosenSettings() const {
  TFixSettings settings = FSettings;
  for (std::size_t i = 0; i < FFieldTicks.size(); ++i)
    settings.Fields[i] = FFieldTicks[i]->isChecked();
  settings.Rename = cbRename->isChecked();
  return settings;
}

// Prepares a run but does not create the thread; the caller does that next. The flags must be
// reset before the thread exists, or a late reset could wipe out its progress or its finished
// mark.
void TfrmFixSelected::StartWorker(std::size_t total) {
  FDone = 0;
  FStop = false;
  FFinished = false;
  pbFix->setRange(0, static_cast<int>(total));
  pbFix->setValue(0);
  btnStop->setEnabled(true);
  btnApply->setEnabled(false);
  for (QCheckBox* tick : FFieldTicks) tick->setEnabled(false);
  cbRename->setEnabled(false);
  FPoll->start();
}

// Reads every file with the window's code pages. Names wait for the preview, which gives them
// with the ticks the user sets.
void TfrmFixSelected::StartPlanning() {
  lbCounts->setText(QStringLiteral("Reading %1...").arg(Files(FPaths.size())));
  FPlanned.reserve(FPaths.size());
  StartWorker(FPaths.size());
  FWorker = std::thread([this] {
    TFixSettings reading = FSettings;
    // This copy belongs to the worker, so the rename setting chosen by the user is untouched.
    reading.Rename = false;
    TMP3File track;
    track.CodePage = FCodePages.V1;
    track.V2CodePage = FCodePages.V2;
    for (const std::string& path : FPaths) {
      // Stop is looked at between files, so the file in hand is always completed. FPlanned then
      // holds the plans for the first files of FPaths, without gaps.
      if (FStop) break;
      FPlanned.push_back(PlanFix(path, reading, track));
      ++FDone;
    }
    // Set last, after a stop as well as a full pass, so that the join in Poll has almost nothing
    // left to wait for.
    FFinished = true;
  });
}

void TfrmFixSelected::btnApplyClick() {
  // From here Poll and reject treat the worker as a saving run. It is never set back, as the
  // dialog applies once.
  FApplying = true;
  const TFixSettings settings = [this] {
    TFixSettings chosen = ChosenSettings();
    // One run id is made for the whole run, so all its files carry the same journal group.
    chosen.JournalGroup = NewRunId();
    return chosen;
  }();
  std::vector<std::size_t> rows;
  for (int row = 0; row < FModel->rowCount(); ++row) {
    if (FModel->IsToSave(row)) rows.push_back(static_cast<std::size_t>(row));
  }
  // There is one outcome for each model row, not for each saved row, and the vector keeps its size
  // while the worker writes into it. With 5 entries and rows 1 and 3 to save, it holds 5 outcomes
  // while the bar runs from 0 to 2.
  FOutcomes.assign(FModel->Entries().size(), {});
  tvPreview->setEnabled(false);
  lbCounts->setText(QStringLiteral("Saving %1...").arg(Files(rows.size())));
  StartWorker(rows.size());
  // The model stays as it is while the worker reads it: its controls are disabled.
  FWorker = std::thread([this, settings, rows = std::move(rows)] {
    const TJournal journal = TJournal::ForUser();
    TMP3File track;
    track.CodePage = FCodePages.V1;
    track.V2CodePage = FCodePages.V2;
    for (const std::size_t row : rows) {
      if (FStop) break;
      // Marked before the save, so a save that fails counts as failed and not as unreached.
      FOutcomes[row].Reached = true;
      FOutcomes[row].Result = ApplyFix(FModel->Entries()[row], settings, &journal, track);
      ++FDone;
    }
    FFinished = true;
  });
}

// Only asks for the stop. The worker ends after its current file and Poll then finishes the run as
// usual.
void TfrmFixSelected::btnStopClick() {
  FStop = true;
  btnStop->setEnabled(false);
}

void TfrmFixSelected::Poll() {
  pbFix->setValue(static_cast<int>(FDone.load()));
  if (!FFinished) return;
  FPoll->stop();
  // After the join the worker can no longer touch the results, so the functions below may read or
  // move them.
  JoinWorker();
  btnStop->setEnabled(false);
  if (FApplying) {
    ApplyingDone();
  } else {
    PlanningDone();
  }
}

void TfrmFixSelected::PlanningDone() {
  // Must be worked out before FPlanned is moved into the model. If 4 of 10 files were read, the
  // label below reports 6 files as left out.
  const bool stopped = FPlanned.size() < FPaths.size();
  FModel->SetEntries(std::move(FPlanned), ChosenSettings());
  FPlanned.clear();
  tvPreview->resizeColumnsToContents();
  for (QCheckBox* tick : FFieldTicks) tick->setEnabled(true);
  cbRename->setEnabled(true);
  ShowCounts();
  if (stopped) {
    lbCounts->setText(lbCounts->text() + QStringLiteral(" Stopped: the %1 not read are left out.")
                                             .arg(Files(FPaths.size() - FModel->Entries().size())));
  }
  // Connected once the entries are in; the first count came from the direct call above, later ones
  // follow changes in the model.
  connect(FModel, &QAbstractItemModel::dataChanged, this, &TfrmFixSelected::ShowCounts,
          Qt::UniqueConnection);
  tvPreview->setFocus();
}

void TfrmFixSelected::SettingsChanged() {
  // The ticks are disabled while a worker runs, so this cannot change the model under it.
  FModel->SetSettings(ChosenSettings());
}

void TfrmFixSelected::ShowCounts() {
  const int toSave = FModel->ToSaveCount();
  lbCounts->setText(QStringLiteral("%1 of %2 to save. Bold values change; a marked cell's sources "
                                   "disagree (its tip says why).")
                        .arg(toSave)
                        .arg(Files(FModel->Entries().size())));
  // Apply therefore always has at least one row to save.
  btnApply->setEnabled(toSave > 0);
}

void TfrmFixSelected::ApplyingDone() {
  const std::vector<TFixEntry>& entries = FModel->Entries();
  for (std::size_t row = 0; row < entries.size(); ++row) {
    // The path recorded is the one the file had before the save, even if it was renamed. A file
    // whose tag was saved but whose rename failed is included too.
    if (FOutcomes[row].Result.Saved) FSavedPaths.push_back(entries[row].Path);
  }
  TrimJournalInBackground(TJournal::ForUser());
  lbCounts->setText(SummaryText());
  memoSummary->setPlainText(DetailLines().join(QLatin1Char('\n')));
  memoSummary->setVisible(!memoSummary->toPlainText().isEmpty());
  btnApply->hide();
  btnStop->hide();
  // The worker is joined by now, so this button's reject closes the dialog instead of asking for a
  // stop.
  btnClose->setText(QStringLiteral("Close"));
  btnClose->setFocus();
}

// Saved, left alone (and why), not ticked, failed, not reached.
QString TfrmFixSelected::SummaryText() const {
  const std::vector<TFixEntry>& entries = FModel->Entries();
  std::size_t saved = 0, failed = 0, unticked = 0, unreached = 0;
  // Groups the skipped files by reason; the map lists the reasons in text order.
  std::map<std::string, std::size_t> leftAlone;
  for (std::size_t row = 0; row < entries.size(); ++row) {
    const TOutcome& outcome = FOutcomes[row];
    // The order of the tests puts each entry in exactly one group, and a skipped file is never
    // reported as unticked. Take 10 entries, 2 skipped and 1 unticked, stopped after 5 saves of
    // which 1 failed: saved 4, failed 1, not reached 2.
    if (!entries[row].Skip.empty()) {
      ++leftAlone[entries[row].Skip];
    } else if (!FModel->IsToSave(static_cast<int>(row))) {
      ++unticked;
    } else if (!outcome.Reached) {
      ++unreached;
    } else {
      ++(outcome.Result.Saved ? saved : failed);
    }
  }
  QString text = QStringLiteral("Saved %1.").arg(Files(saved));
  for (const auto& [why, count] : leftAlone)
    text += QStringLiteral(" Left alone, %1: %2.").arg(ToQString(why), Files(count));
  if (unticked > 0) text += QStringLiteral(" Not ticked: %1.").arg(Files(unticked));
  if (failed > 0) text += QStringLiteral(" Failed: %1 (below).").arg(Files(failed));
  if (unreached > 0) {
    text += QStringLiteral(" Stopped: %1 not reached, untouched.").arg(Files(unreached));
  }
  return text;
}

// A line for each file with more to say than its success: a failure, a name not given or
// numbered, what the save dropped.
QStringList TfrmFixSelected::DetailLines() const {
  QStringList lines;
  const std::vector<TFixEntry>& entries = FModel->Entries();
  for (std::size_t row = 0; row < entries.size(); ++row) {
    const TSaveResult& result = FOutcomes[row].Result;
    // An unreached row still has its empty result, which must not be read as a failed save.
    if (!FOutcomes[row].Reached) continue;
    if (!result.Saved) lines << ToQString(SaveErrorMessage(result));
    if (result.Saved && !result.RenameError.empty()) {
      lines << ToQString(RenameErrorMessage(result)) +
                   QStringLiteral(" The tag was saved; the file keeps its name.");
    }
    // The rename went through but ended at another path than planned, so the user is told the name
    // actually given.
    if (result.Saved && result.RenameError.empty() && result.Path != entries[row].Target) {
      lines << QStringLiteral("%1 is named %2, as the name was taken")
                   .arg(Quoted(entries[row].Path), Quoted(result.Path));
    }
    // One file can add several lines: one for each dropped item, besides any line from above.
    for (const std::string& dropped : result.Dropped)
      lines << Quoted(result.Path) + QStringLiteral(": dropped ") + ToQString(dropped);
  }
  return lines;
}

void TfrmFixSelected::reject() {
  // A saving run is not abandoned: the dialog stays open and a later close, after Poll has joined
  // the thread, goes through. While files are only being read, closing waits for the current one
  // and discards the plan.
  if (FWorker.joinable() && FApplying) {
    btnStopClick();  // the summary shows once the file in hand is saved
    return;
  }
  FStop = true;
  JoinWorker();
  QDialog::reject();
}

void TfrmFixSelected::JoinWorker() {
  // Poll, reject and the destructor all come here, and joining a thread twice throws, hence the
  // test. The call blocks the window until the worker returns, so set FStop first unless the
  // worker has finished.
  if (FWorker.joinable()) FWorker.join();
}

}  // namespace sorrelwright
