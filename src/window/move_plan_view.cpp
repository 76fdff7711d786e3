/*
 * Turns a move plan, and later the outcome of its run, into the sentences and rows a user reads.
 * The table fillers walk the plan's actions in order and pick them by kind: moves feed the file
 * and folder tables, reported errors the table of files not moved. CountPlan sorts the same
 * actions into totals, from which PlanSummaryText words its sentence. Nothing is kept between
 * calls, and a fill replaces what the widget held.
 */
#include "move_plan_view.h"

#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <map>
#include <set>

#include "platform/paths.h"
#include "qt_text.h"

namespace sorrelwright {

namespace {

QString Count(std::size_t n) {
  return QLocale().toString(static_cast<qulonglong>(n));
}

// "1 file", "3 files".
QString Files(std::size_t n, const char* one = "file", const char* many = "files") {
  // Only 1 takes the singular, so zero reads "0 files".
  return Count(n) + ' ' + (n == 1 ? one : many);
}

// The path below the plan's root; the path itself when it lies elsewhere.
QString BelowRoot(const TMovePlan& plan, const std::string& path) {
  // The slash keeps a sibling folder out: with root "/music", "/music/A/x.mp3" becomes "A/x.mp3",
  // while "/music2/x.mp3" is shown whole.
  const std::string prefix = plan.Root + "/";
  return PathToQString(path.starts_with(prefix) ? path.substr(prefix.size()) : path);
}

// The row count must be set before any SetCell, since a cell outside the table's size cannot take
// an item.
void PrepareTable(QTableWidget* table, const QStringList& headers, std::size_t rows) {
  table->clearContents();
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->setRowCount(static_cast<int>(rows));
}

// The table takes ownership of the item. Leaving out the editable flag makes the cell read-only,
// and the tooltip shows a text the column cuts off. Sorting must be off during a fill, or Qt could
// move a row between two of its cells.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setToolTip(text);
  table->setItem(row, column, item);
}

}  // namespace

TPlanCounts CountPlan(const TMovePlan& plan) {
  TPlanCounts counts;
  std::set<std::string> folders;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind == TMoveActionKind::ReportError) ++counts.NotMoved;
    if (action.Kind != TMoveActionKind::MoveFile) continue;
    ++(action.CoverImage ? counts.Covers : counts.Songs);
    if (action.SharedFolder) ++counts.Shared;
    // A set, so ten files bound for one folder count it once; a cover image's folder counts too.
    folders.insert(platform::FolderPart(action.Target));
  }
  counts.Folders = folders.size();
  counts.StaysBehind = plan.StaysBehind.size();
  return counts;
}

QString PlanSummaryText(const TPlanCounts& counts) {
  QString text =
      Files(counts.Songs) + " will move into " + Files(counts.Folders, "folder", "folders");
  // Covers are mentioned only when there are some; the other counts are stated even at zero.
  if (counts.Covers > 0) text += ", with " + Files(counts.Covers, "cover image", "cover images");
  text += QString("; %1 to \"%2\"").arg(Count(counts.Shared), ToQString(kSharedArtistFolder));
  text += "; " + Files(counts.NotMoved) + " will not be moved";
  text += "; " + Files(counts.StaysBehind, "entry stays", "entries stay") +
          " behind in the source folders.";
  return text;
}

void FillMovesTable(QTableWidget* table, const TMovePlan& plan) {
  std::size_t rows = 0;
  for (const TMoveAction& action : plan.Actions)
    rows += action.Kind == TMoveActionKind::MoveFile ? 1 : 0;
  PrepareTable(table, {"File", "New place"}, rows);
  int row = 0;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind != TMoveActionKind::MoveFile) continue;
    SetCell(table, row, 0, PathToQString(action.Source));
    SetCell(table, row, 1, BelowRoot(plan, action.Target));
    ++row;
  }
}

void FillFoldersTable(QTableWidget* table, const TMovePlan& plan) {
  // A new folder starts at zero files and not shared; one shared action is enough to mark it. The
  // map also puts the rows in path order.
  std::map<std::string, std::pair<std::size_t, bool>> folders;  // files, shared
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind != TMoveActionKind::MoveFile) continue;
    auto& folder = folders[platform::FolderPart(action.Target)];
    ++folder.first;
    folder.second = folder.second || action.SharedFolder;
  }
  PrepareTable(table, {"Folder", "Files", ""}, folders.size());
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  int row = 0;
  for (const auto& [folder, counts] : folders) {
    SetCell(table, row, 0, BelowRoot(plan, folder));
    SetCell(table, row, 1, Count(counts.first));
    SetCell(table, row, 2, counts.second ? "shared by artists of few songs" : QString());
    ++row;
  }
}

void FillNotMovedTable(QTableWidget* table, const TMovePlan& plan) {
  std::size_t rows = 0;
  for (const TMoveAction& action : plan.Actions)
    rows += action.Kind == TMoveActionKind::ReportError ? 1 : 0;
  PrepareTable(table, {"File", "Why"}, rows);
  int row = 0;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind != TMoveActionKind::ReportError) continue;
    SetCell(table, row, 0, PathToQString(action.Source));
    SetCell(table, row, 1, ToQString(action.Error));
    ++row;
  }
}

void FillStaysBehindList(QListWidget* list, const TMovePlan& plan) {
  list->clear();
  for (const std::string& path : plan.StaysBehind) list->addItem(PathToQString(path));
}

QString RunSummaryText(const TRunOutcome& outcome) {
  QString text = outcome.Stopped ? "Stopped. " : QString();
  text += QString("Moved %1 of %2.").arg(Count(outcome.Moved), Files(outcome.Listed));
  if (outcome.CoversMoved > 0)
    text += "\nTook " + Files(outcome.CoversMoved, "cover image", "cover images") + " along.";
  if (outcome.CoversLeft > 0)
    text += "\nLeft " + Files(outcome.CoversLeft, "cover image", "cover images") +
            " beside songs that did not move.";
  if (!outcome.RemovedFolders.empty())
    text += "\nRemoved " + Files(outcome.RemovedFolders.size(), "folder", "folders") +
            " the move emptied.";
  // The list of files left is added only when there are some.
  if (outcome.Left.empty()) return text;
  text += "\n\n" + Files(outcome.Left.size()) +
          (outcome.Left.size() == 1 ? " stays where it was and stays listed:"
                                    : " stay where they were and stay listed:");
  // Groups the files by reason, so each reason is printed once above its paths. The groups come in
  // the reasons' sort order, the paths in the order of the outcome. The pointers refer into the
  // outcome, which must stay unchanged while they are used.
  std::map<std::string, std::vector<const std::string*>> byWhy;
  for (const auto& [path, why] : outcome.Left) byWhy[why].push_back(&path);
  for (const auto& [why, paths] : byWhy) {
    // Both values go in with one call, so a "%2" inside a reason is not taken for a placeholder.
    text += QString("\n\n%1 (%2):").arg(ToQString(why), Count(paths.size()));
    for (const std::string* path : paths) text += "\n    " + PathToQString(*path);
  }
  return text;
}

}  // namespace sorrelwright
