// The file mover's plan and its outcome as the user sees them: the tables of the plan, the line
// that sums it up, and the one summary of a finished run.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "library/mover.h"

class QListWidget;
class QTableWidget;

namespace sorrelwright {

struct TPlanCounts {
  std::size_t Songs = 0;    // songs that move
  std::size_t Covers = 0;   // cover images that go along
  std::size_t Folders = 0;  // folders that receive them
  std::size_t Shared = 0;   // songs that go into the shared folder
  std::size_t NotMoved = 0;
  std::size_t StaysBehind = 0;
};
TPlanCounts CountPlan(const TMovePlan& plan);
QString PlanSummaryText(const TPlanCounts& counts);

// File → new place (below the root), for every file that moves.
void FillMovesTable(QTableWidget* table, const TMovePlan& plan);
// Each folder that receives files, below the root, with their number; the shared folder marked.
void FillFoldersTable(QTableWidget* table, const TMovePlan& plan);
// Each listed file that will not move, and why.
void FillNotMovedTable(QTableWidget* table, const TMovePlan& plan);
void FillStaysBehindList(QListWidget* list, const TMovePlan& plan);

// What a run did, for its summary.
struct TRunOutcome {
  std::size_t Listed = 0;  // list entries the run was given
  std::size_t Moved = 0;   // songs
  std::size_t CoversMoved = 0;
  std::size_t CoversLeft = 0;
  bool Stopped = false;
  std::vector<std::pair<std::string, std::string>> Left;  // listed files not moved, and why
  std::vector<std::string> RemovedFolders;
};
// Moved, left (grouped by why, each group with its files) and the folders taken away.
QString RunSummaryText(const TRunOutcome& outcome);

// Why a listed file the run never reached stays.
inline constexpr const char* kNotReached = "not reached: the run was stopped";

}  // namespace sorrelwright
