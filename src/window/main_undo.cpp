// TfrmMain: what a save would drop, keeping cover art, and undoing the latest save or move
// from the journal.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <string_view>

#include "library/journal.h"
#include "library/undo.h"
#include "platform/file_reader.h"
#include "tags/tag_contents.h"
#include "window/main_window.h"
#include "window/prompts.h"
#include "window/qt_text.h"
#include "window/stored_settings.h"
#include "window/wait_cursor.h"

namespace sorrelwright {

namespace {

// At most this many files are named in a confirmation; the rest are counted.
constexpr std::size_t kNamedFiles = 10;

QString StepsText(const std::vector<std::string>& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size() && i < kNamedFiles; ++i) {
    text += PathToQString(lines[i]) + QLatin1Char('\n');
  }
  if (lines.size() > kNamedFiles) {
    text += QStringLiteral("... and %1 more\n").arg(lines.size() - kNamedFiles);
  }
  return text;
}

}  // namespace

void TfrmMain::BuildUndoControls() {
  cbKeepPictures = new QCheckBox(QStringLiteral("Keep cover art"), panInfo);
  cbKeepPictures->setObjectName(QStringLiteral("cbKeepPictures"));
  cbKeepPictures->setChecked(StoredKeepPictures());
  cbKeepPictures->setGeometry(kWidth - 10 - 100, 195, 100, 17);
  connect(cbKeepPictures, &QCheckBox::toggled, this, [this](bool keep) {
    StoreKeepPictures(keep);
    ShowSaveDrops();
  });
  lbSaveDrops = new QLabel(panInfo);
  lbSaveDrops->setObjectName(QStringLiteral("lbSaveDrops"));
  lbSaveDrops->setGeometry(405, 221, 287, 13);

  UndoLastSave1 = new QAction(QStringLiteral("Undo last save"), this);
  UndoLastSave1->setObjectName(QStringLiteral("UndoLastSave1"));
  UndoLastSave1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  addAction(UndoLastSave1);  // Ctrl+Z anywhere in the window but in a box that undoes typing
  UndoLastMove1 = new QAction(QStringLiteral("Undo last move"), this);
  UndoLastMove1->setObjectName(QStringLiteral("UndoLastMove1"));
  connect(UndoLastSave1, &QAction::triggered, this, &TfrmMain::UndoLastSave1Click);
  connect(UndoLastMove1, &QAction::triggered, this, &TfrmMain::UndoLastMove1Click);
  popMenuFileList->addSeparator();
  popMenuFileList->addAction(UndoLastSave1);
  popMenuFileList->addAction(UndoLastMove1);

  btnUndo = new QPushButton(QStringLiteral("&Undo..."), this);
  btnUndo->setObjectName(QStringLiteral("btnUndo"));
  btnUndo->setGeometry(10, 80, 75, 25);
  auto* undoMenu = new QMenu(btnUndo);
  undoMenu->addAction(UndoLastSave1);
  undoMenu->addAction(UndoLastMove1);
  btnUndo->setMenu(undoMenu);
}

// The line under the ID3v2 group: what saving the shown file would drop, the whole list in its
// tooltip. Read when a file is shown; the search never reads it.
void TfrmMain::ShowSaveDrops() {
  platform::TFileReader file;
  TTagContents contents;
  if (!file.Open(FCurrentFile)) contents = ReadTagContents(file, false);
  const bool keep = cbKeepPictures->isChecked();
  const std::string summary = LossSummary(contents, keep);
  lbSaveDrops->setText(summary.empty() ? QString() : ToQString("Save drops: " + summary));
  QString details;
  for (const std::string& line : LossDetails(contents, keep)) details += ToQString(line) + '\n';
  lbSaveDrops->setToolTip(details.trimmed());
}

void TfrmMain::UndoLastSave1Click() {
  UndoLatest("save");
}

void TfrmMain::UndoLastMove1Click() {
  UndoLatest("move");
}

// Undoes the latest run of the kind after the user has seen which files it takes back.
void TfrmMain::UndoLatest(std::string_view kind) {
  const TJournal journal = TJournal::ForUser();
  const std::vector<TJournalRun> runs = journal.Runs();
  const TJournalRun* run = nullptr;
  for (auto it = runs.rbegin(); it != runs.rend() && run == nullptr; ++it) {
    if (it->Kind == kind) run = &*it;
  }
  const QString what = kind == "save" ? QStringLiteral("save") : QStringLiteral("move");
  if (run == nullptr) {
    FPrompts.ShowError(this, QStringLiteral("There is no %1 to undo.").arg(what));
    return;
  }
  const TUndoResult plan = PlanUndo(journal, *run);
  if (plan.Refused) {
    FPrompts.ShowError(
        this, QStringLiteral("The last %1 cannot be undone:\n").arg(what) + StepsText(plan.Errors));
    return;
  }
  if (!FPrompts.Ask(this,
                    QStringLiteral("Undo the last %1?\n\n").arg(what) + StepsText(plan.Steps))) {
    return;
  }
  TUndoResult result;
  {
    TWaitCursor wait;
    result = UndoRun(journal, *run);
  }
  if (!result.Errors.empty()) {
    FPrompts.ShowError(this, QStringLiteral("The undo failed:\n") + StepsText(result.Errors));
  } else if (!btnStart->isHidden()) {
    lbProgress_Files->setText(QStringLiteral("Undone: the last %1").arg(what));
  }
}

}  // namespace sorrelwright
