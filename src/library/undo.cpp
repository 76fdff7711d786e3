#include "library/undo.h"

#include <algorithm>
#include <ctime>

#include "platform/files.h"
#include "platform/move.h"
#include "platform/paths.h"
#include "platform/rewrite.h"

namespace sorrelwright {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Where a file of the run is now, or why the undo cannot touch it.
struct TStep {
  const TJournalEntry* Entry = nullptr;
  std::string Current;      // where the file is now
  bool NeverMoved = false;  // a move that did not happen: nothing to undo
  std::string Problem;
};

bool Occupied(const std::string& path) {
  platform::TFileStatus status;
  return !platform::EntryStatusOf(path, status);
}

TStep Locate(const TJournalEntry& entry) {
  TStep step;
  step.Entry = &entry;
  step.Current = entry.ToPath;
  if (!StillMatches(entry.ToPath, entry.After)) {
    // A save whose rename did not happen, or a move that failed, left the file at its old name.
    if (entry.FromPath == entry.ToPath || !StillMatches(entry.FromPath, entry.After)) {
      step.Problem = Quoted(entry.ToPath) + " has changed since, or is gone";
      return step;
    }
    step.Current = entry.FromPath;
    step.NeverMoved = entry.Action == TJournalAction::Move;
    return step;
  }
  if (entry.FromPath != entry.ToPath && Occupied(entry.FromPath)) {
    step.Problem = "its old name " + Quoted(entry.FromPath) + " is taken by another file";
  }
  return step;
}

std::string Describe(const TStep& step) {
  const TJournalEntry& e = *step.Entry;
  if (step.NeverMoved) return Quoted(e.FromPath) + " stays: it was never moved";
  std::string line = e.Action == TJournalAction::Rewrite ? "restore the old tag of " : "move ";
  line += Quoted(step.Current);
  if (step.Current != e.FromPath)
    line += (e.Action == TJournalAction::Rewrite ? " as " : " back to ") + Quoted(e.FromPath);
  return line;
}

std::vector<TStep> LocateAll(const TJournalRun& run, TUndoResult& result) {
  std::vector<TStep> steps;
  for (const TJournalEntry& entry : run.Entries) {
    steps.push_back(Locate(entry));
    if (!steps.back().Problem.empty()) {
      result.Errors.push_back(steps.back().Problem);
    } else {
      result.Steps.push_back(Describe(steps.back()));
    }
  }
  // A run that rewrote a file is one save: its undo is recorded while the file is made.
  const bool mixed =
      run.Entries.size() > 1 &&
      std::any_of(run.Entries.begin(), run.Entries.end(),
                  [](const TJournalEntry& e) { return e.Action == TJournalAction::Rewrite; });
  if (mixed) result.Errors.push_back("a run that rewrote more than one file cannot be undone");
  result.Refused = !result.Errors.empty();
  if (result.Refused) result.Errors.push_back("nothing was undone");
  return steps;
}

std::error_code ReadRange(const platform::TFile& file, std::int64_t offset, std::int64_t count,
                          std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(count), '\0');
  std::size_t got = 0;
  if (auto error = platform::ReadAt(file, offset, bytes.data(), bytes.size(), got)) return error;
  if (got != bytes.size()) return platform::TRewriteError::FileChanged;
  return {};
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

// Rewrites the file with the old bytes around its audio, gives it back its old modification
// time, and records how to go back before the new file takes its place.
std::error_code UndoRewrite(const TJournal& journal, const TStep& step, TJournalRun& undoRun) {
  const TJournalEntry& e = *step.Entry;
  std::string head, tail;
  if (auto error = journal.LoadBlob(e.HeadBlob, head)) return error;
  if (auto error = journal.LoadBlob(e.TailBlob, tail)) return error;
  TJournalEntry reverse;
  reverse.Action = TJournalAction::Rewrite;
  reverse.FromPath = step.Current;
  reverse.ToPath = e.FromPath;
  const auto planner = [&](const platform::TFile& old, std::int64_t size,
                           platform::TRewritePlan& plan) {
    if (size < e.HeadSizeAfter + e.TailSizeAfter)
      return make_error_code(platform::TRewriteError::FileChanged);
    std::string newHead, newTail;
    if (auto error = ReadRange(old, 0, e.HeadSizeAfter, newHead)) return error;
    if (auto error = ReadRange(old, size - e.TailSizeAfter, e.TailSizeAfter, newTail)) return error;
    if (auto error = journal.StoreBlob(newHead, {}, reverse.HeadBlob, undoRun.BlobBytes))
      return error;
    if (auto error = journal.StoreBlob(newTail, {}, reverse.TailBlob, undoRun.BlobBytes))
      return error;
    platform::TFileStatus status;
    if (auto error = platform::StatusOf(old, status)) return error;
    reverse.ModifiedBeforeNs = Nanoseconds(status.Modified);
    reverse.HeadSizeAfter = static_cast<std::int64_t>(head.size());
    reverse.TailSizeAfter = static_cast<std::int64_t>(tail.size());
    plan.Head = head;
    plan.KeepFrom = e.HeadSizeAfter;
    plan.KeepTo = size - e.TailSizeAfter;
    plan.Tail = tail;
    return std::error_code();
  };
  const auto beforePlace = [&](const platform::TFile& fresh) {
    const struct timespec modified = {static_cast<time_t>(e.ModifiedBeforeNs / 1000000000),
                                      static_cast<long>(e.ModifiedBeforeNs % 1000000000)};
    if (auto error = platform::SetModified(fresh, modified)) return error;
    if (auto error = FingerprintOf(fresh, reverse.After)) return error;
    undoRun.Entries.push_back(reverse);
    return journal.Append(undoRun);
  };
  if (auto error = platform::RewriteFile(step.Current, planner, nullptr, beforePlace)) return error;
  if (step.Current == e.FromPath) return {};
  return platform::RenameNoReplace(step.Current, e.FromPath);
}

// Takes away the folders a move made for the file, as far as they are empty now, up to the root.
void RemoveEmptyParents(std::string folder, std::string root) {
  if (root.empty()) return;
  if (root.back() != '/') root += '/';  // the root itself always stays
  while (folder.size() > root.size() && folder.starts_with(root)) {
    if (platform::RemoveEmptyFolder(folder)) return;
    folder = platform::FolderPart(folder.substr(0, folder.size() - 1));
  }
}

std::error_code UndoMove(const TStep& step, const TJournalRun& run) {
  const TJournalEntry& e = *step.Entry;
  if (auto error = platform::MakeFolders(platform::FolderPart(e.FromPath))) return error;
  if (auto error = platform::MoveFileNoReplace(step.Current, e.FromPath)) return error;
  RemoveEmptyParents(platform::FolderPart(step.Current), run.Root);
  return {};
}

TJournalRun UndoRecordOf(const TJournalRun& run, const std::vector<TStep>& steps) {
  TJournalRun undo;
  undo.Time = static_cast<std::int64_t>(std::time(nullptr));
  undo.Kind = "undo";
  undo.Root = run.Root;
  for (const TStep& step : steps) {
    if (step.NeverMoved || step.Entry->Action != TJournalAction::Move) continue;
    TJournalEntry entry;
    entry.FromPath = step.Current;
    entry.ToPath = step.Entry->FromPath;
    entry.After = step.Entry->After;
    undo.Entries.push_back(std::move(entry));
  }
  return undo;
}

}  // namespace

TUndoResult PlanUndo(const TJournal&, const TJournalRun& run) {
  TUndoResult result;
  LocateAll(run, result);
  return result;
}

TUndoResult UndoRun(const TJournal& journal, const TJournalRun& run) {
  TUndoResult result;
  const std::vector<TStep> steps = LocateAll(run, result);
  if (result.Refused) return result;
  TJournalRun undo = UndoRecordOf(run, steps);
  // Moves are recorded before the first file moves; a rewrite records itself as it goes.
  if (!undo.Entries.empty()) {
    if (auto error = journal.Append(undo)) {
      result.Errors.push_back("the undo could not be recorded (" + error.message() +
                              "); nothing was undone");
      result.Refused = true;
      return result;
    }
  }
  for (const TStep& step : steps) {
    if (step.NeverMoved) continue;
    const std::error_code error = step.Entry->Action == TJournalAction::Rewrite
                                      ? UndoRewrite(journal, step, undo)
                                      : UndoMove(step, run);
    if (error) result.Errors.push_back(Quoted(step.Current) + ": " + error.message());
  }
  return result;
}

std::string DescribeRun(const TJournalRun& run) {
  char when[32] = "";
  const std::time_t time = static_cast<std::time_t>(run.Time);
  struct tm local {};
  if (::localtime_r(&time, &local) != nullptr)
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(when) + "  " + run.Kind;
  const std::size_t count = run.Entries.size();
  line += count == 1 ? " of 1 file" : " of " + std::to_string(count) + " files";
  if (count > 0) line += ": " + run.Entries.front().FromPath;
  return line;
}

}  // namespace sorrelwright
