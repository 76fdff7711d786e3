// The main window's search: Start and its questions, the background finder and the timer that
// shows its progress, the quick load of the last search's list, and a folder dropped on the window.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "library/list_line.h"
#include "library/track.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "stored_settings.h"
#include "undo_commands.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/prompts.h"

namespace sorrelwright {

namespace {

const QString kAppTitle = QStringLiteral("Sorrelwright");
const QString kAppTitleBusy = QStringLiteral("Sorrelwright Busy");

}  // namespace

// Quick Load when a saved list exists and the user wants it; else the drive question, asked
// on every Start, with No (pick a folder) as its default.
void TfrmMain::btnStartClick() {
  if (FFinder && !FFinder->Done) return;
  if (platform::FileExists(kListFileName)) {
    if (FPrompts.Ask(this, QStringLiteral("Load previous search results? (Quick Load)"))) {
      QuickLoad();
      return;
    }
  }
  std::string startFolder;
  if (!FPrompts.AskDefaultNo(this, QStringLiteral("Scan all hard drives?"))) {
    const QString chosen = FPrompts.ChooseFolder(this, QStringLiteral("Select a start point"),
                                                 QStringLiteral("/"), ChooserStartFolder());
    const std::string folder = PathFromQString(chosen);
    if (folder.empty() || !platform::FolderExists(folder)) return;
    StoreSearchFolder(chosen);
    startFolder = folder + "/";
  }
  lbFiles->SetLines({});
  FFinder.reset();
  btnStart->setEnabled(false);
  StartFinder(startFolder);
}

// Ends the search at its next folder and lists what it found; the saved list is left as it
// was, since it keeps only finished searches.
void TfrmMain::btnStopClick() {
  if (!FFinder || FFinder->Done) return;
  FFinder->Terminate();
  FFinder->Wait();
  std::unique_ptr<TFileFinder> stopped = std::move(FFinder);
  ShowSearchResults(*stopped, false);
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
  if (path.empty() || !platform::FolderExists(path) || !LeaveShownEntry()) return false;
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
  Undo->SetButtonVisible(false);
  btnStop->show();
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
  ShowSearchResults(*FFinder, true);
}

void TfrmMain::ShowSearchResults(const TFileFinder& finder, bool finished) {
  SetAppTitle(kAppTitle);
  mainTimer->stop();
  btnStop->hide();
  const int count = finder.FoundCount();
  if (count > 0) {
    lbFiles->SetLines(finder.Results());
    ShowListState(finished);
  } else {
    // Nothing found: the search is over, and the user may start another.
    lbProgress_Files->setText(QStringLiteral("Found... 0 file(s)"));
    btnStart->setEnabled(true);
  }
}

// The window's own title bar, which is what a desktop's task bar shows; the message boxes take
// its first part.
void TfrmMain::SetAppTitle(const QString& title) {
  setWindowTitle(Caption(title));
}

}  // namespace sorrelwright
