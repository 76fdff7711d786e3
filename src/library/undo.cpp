#include "library/undo.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "library/mover.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/move.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/rewrite.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

bool IsMp3Name(std::string_view path) {
  return platform::MatchesMask(platform::FileNameView(path), "*.mp3");
}

// The path with each run of slashes as one: a root chosen with a slash at its end gives its
// files two.
std::string Collapsed(std::string_view path) {
  std::string out;
  for (const char c : path) {
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  }
  return out;
}

// An absolute path without "." or ".." among its parts, as the program records them.
bool PlainAbsolute(std::string_view path) {
  const std::string collapsed = Collapsed(path);
  if (!collapsed.starts_with('/')) return false;
  for (const std::string_view bad : {"/./", "/../"}) {
    if (collapsed.find(bad) != std::string::npos) return false;
  }
  return !collapsed.ends_with("/.") && !collapsed.ends_with("/..");
}

bool Beneath(std::string_view path, std::string_view root) {
  if (root.empty() || !PlainAbsolute(root) || !PlainAbsolute(path)) return false;
  std::string inside = Collapsed(root);
  if (inside.back() != '/') inside += '/';
  const std::string collapsed = Collapsed(path);
  return collapsed.size() > inside.size() && collapsed.starts_with(inside);
}

// Why the entry is none the program itself would have recorded for the run; empty when it is.
// An undo acts only on MP3 files of the run's own folders, and on the cover images a move takes
// along: a saved file stays in its folder, a moved one lies beneath the move's root.
std::string Unsound(const TJournalEntry& e, const TJournalRun& run) {
  if (!PlainAbsolute(e.FromPath) || !PlainAbsolute(e.ToPath)) return "a path that is not plain";
  const bool cover = e.Action == TJournalAction::Move &&
                     IsCoverImageName(platform::FileNameView(e.FromPath)) &&
                     IsCoverImageName(platform::FileNameView(e.ToPath));
  if (!cover && (!IsMp3Name(e.FromPath) || !IsMp3Name(e.ToPath))) return "not an MP3 file";
  if (e.Action == TJournalAction::Rewrite) {
    if (Collapsed(platform::FolderPart(e.FromPath)) != Collapsed(platform::FolderPart(e.ToPath)))
      return "a save that changed the folder";
    return {};
  }
  if (!Beneath(e.FromPath, run.Root) && !Beneath(e.ToPath, run.Root))
    return "outside the folder the run moved files into";
  return {};
}

enum class TStepKind {
  Restore,     // the file goes back
  Skip,        // nothing to do for the file
  RemoveCopy,  // a move stopped between its copy and the removal of the original: the copy goes
};

// Where a file of the run is now, or why the undo cannot touch it.
struct TStep {
  const TJournalEntry* Entry = nullptr;
  std::string Current;  // where the file is now
  TStepKind Kind = TStepKind::Restore;
  std::string Note;  // why a step is skipped
  std::string Problem;
};

bool Occupied(const std::string& path) {
  platform::TFileStatus status;
  return !platform::EntryStatusOf(path, status);
}

bool RegularEntry(const std::string& path) {
  platform::TFileStatus status;
  return !platform::EntryStatusOf(path, status) && S_ISREG(status.Mode);
}

// Whether two files hold the same bytes.
bool SameBytes(const std::string& first, const std::string& second) {
  platform::TFile a, b;
  std::int64_t sizeA = 0, sizeB = 0;
  if (platform::OpenForReading(first, a) || platform::OpenForReading(second, b) ||
      platform::FileSize(a, sizeA) || platform::FileSize(b, sizeB) || sizeA != sizeB)
    return false;
  std::string bytesA(1 << 20, '\0'), bytesB(1 << 20, '\0');
  for (std::int64_t at = 0; at < sizeA;) {
    std::size_t gotA = 0, gotB = 0;
    if (platform::ReadAt(a, at, bytesA.data(), bytesA.size(), gotA) ||
        platform::ReadAt(b, at, bytesB.data(), bytesB.size(), gotB) || gotA != gotB || gotA == 0 ||
        std::string_view(bytesA).substr(0, gotA) != std::string_view(bytesB).substr(0, gotB))
      return false;
    at += static_cast<std::int64_t>(gotA);
  }
  return true;
}

// A save stopped before it recorded the name the file got: the pattern's name numbered
// " (n)" when the name was taken. The numbered names are looked at up to the first free one.
std::string FindNumbered(const TJournalEntry& e) {
  const std::string folder = platform::FolderPart(e.ToPath);
  const std::string name = platform::FileNamePart(e.ToPath);
  const std::string extension = platform::ExtensionPart(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = folder + stem + " (" + std::to_string(n) + ")" + extension;
    if (!Occupied(candidate)) return {};
    if (StillMatches(candidate, e.After)) return candidate;
  }
  return {};
}

// The bytes a rewrite restores must be whole before anything changes.
std::string BlobProblem(const TJournal& journal, const TJournalEntry& e) {
  std::string bytes, failed;
  for (const std::string* reference : {&e.HeadBlob, &e.TailBlob}) {
    if (const auto error = journal.LoadBlob(*reference, bytes, &failed))
      return error.message() + " (" + failed + ")";
  }
  return {};
}

TStep Locate(const TJournal& journal, const TJournalEntry& entry, const TJournalRun& run) {
  TStep step;
  step.Entry = &entry;
  step.Current = entry.ToPath;
  const bool move = entry.Action == TJournalAction::Move;
  if (const std::string why = Unsound(entry, run); !why.empty()) {
    step.Problem = Quoted(entry.ToPath) + ": " + why + ", which no run of this program records";
    return step;
  }
  if (!move) {
    if (const std::string why = BlobProblem(journal, entry); !why.empty()) {
      step.Problem = "the old tag of " + Quoted(entry.FromPath) + " cannot be restored: " + why;
      return step;
    }
  }
  if (StillMatches(entry.ToPath, entry.After) && (!move || RegularEntry(entry.ToPath))) {
    if (entry.FromPath == entry.ToPath || !Occupied(entry.FromPath)) return step;
    if (move && !run.Done && StillMatches(entry.FromPath, entry.After) &&
        SameBytes(entry.FromPath, entry.ToPath)) {
      step.Kind = TStepKind::RemoveCopy;  // the original is still in place
      return step;
    }
    step.Problem = "its old name " + Quoted(entry.FromPath) + " is taken by another file";
    return step;
  }
  // A save whose rename did not happen, or a move that failed, left the file at its old name.
  if (entry.FromPath != entry.ToPath && StillMatches(entry.FromPath, entry.After)) {
    step.Current = entry.FromPath;
    if (move) {
      step.Kind = TStepKind::Skip;
      step.Note = "it was never moved";
    }
    return step;
  }
  if (!run.Done && !move) {
    step.Current = FindNumbered(entry);
    if (!step.Current.empty()) return step;
    if (entry.Before != TFingerprint{} && StillMatches(entry.FromPath, entry.Before)) {
      step.Current = entry.FromPath;
      step.Kind = TStepKind::Skip;
      step.Note = "the save stopped before it changed the file";
      return step;
    }
  }
  step.Problem = Quoted(entry.ToPath) + " has changed since, or is gone";
  return step;
}

std::string Describe(const TStep& step) {
  const TJournalEntry& e = *step.Entry;
  if (step.Kind == TStepKind::Skip) return Quoted(e.FromPath) + " stays: " + step.Note;
  if (step.Kind == TStepKind::RemoveCopy)
    return "remove the copy " + Quoted(e.ToPath) + " of " + Quoted(e.FromPath);
  std::string line = e.Action == TJournalAction::Rewrite ? "restore the old tag of " : "move ";
  line += Quoted(step.Current);
  if (step.Current != e.FromPath)
    line += (e.Action == TJournalAction::Rewrite ? " as " : " back to ") + Quoted(e.FromPath);
  return line;
}

std::vector<TStep> LocateAll(const TJournal& journal, const TJournalRun& run, TUndoResult& result) {
  std::vector<TStep> steps;
  for (const TJournalEntry& entry : run.Entries) {
    steps.push_back(Locate(journal, entry, run));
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

// Rewrites the file with the old bytes around its audio, gives it back its old modification
// time, and records how to go back before the new file takes its place. The file is compared
// with the run's fingerprint under the lock a save takes, so a save cannot slip in between.
std::error_code UndoRewrite(const TJournal& journal, const TStep& step, TJournalRun& undoRun) {
  const TJournalEntry& e = *step.Entry;
  std::string head, tail;
  if (auto error = journal.LoadBlob(e.HeadBlob, head)) return error;
  if (auto error = journal.LoadBlob(e.TailBlob, tail)) return error;
  TJournalEntry reverse;
  reverse.Action = TJournalAction::Rewrite;
  reverse.FromPath = step.Current;
  reverse.ToPath = e.FromPath;
  reverse.Before = e.After;
  const auto planner = [&](const platform::TFile& old, std::int64_t size,
                           platform::TRewritePlan& plan) {
    TFingerprint now;
    if (auto error = FingerprintOf(old, now)) return error;
    if (now != e.After || size < e.HeadSizeAfter + e.TailSizeAfter)
      return make_error_code(platform::TRewriteError::FileChanged);
    std::string newHead, newTail;
    if (auto error = platform::ReadOldBytes(old, 0, e.HeadSizeAfter, newHead)) return error;
    if (auto error = platform::ReadOldBytes(old, size - e.TailSizeAfter, size, newTail)) {
      return error;
    }
    if (auto error = journal.StoreBlob(newHead, {}, reverse.HeadBlob, undoRun.BlobBytes))
      return error;
    if (auto error = journal.StoreBlob(newTail, {}, reverse.TailBlob, undoRun.BlobBytes))
      return error;
    platform::TFileStatus status;
    if (auto error = platform::StatusOf(old, status)) return error;
    reverse.ModifiedBeforeNs = platform::Nanoseconds(status.Modified);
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

// Takes away the folders a move made for the file, as far as they are empty now, up to the root:
// for runs recorded before moves named the folders they made.
void RemoveEmptyParents(std::string folder, std::string root) {
  if (root.empty()) return;
  if (root.back() != '/') root += '/';  // the root itself always stays
  while (folder.size() > root.size() && folder.starts_with(root)) {
    if (platform::RemoveEmptyFolder(folder)) return;
    folder = platform::FolderPart(folder.substr(0, folder.size() - 1));
  }
}

// Takes away the folders the run made, innermost first, each only when it is empty.
void RemoveMadeFolders(const TJournalRun& run) {
  for (auto folder = run.MadeFolders.rbegin(); folder != run.MadeFolders.rend(); ++folder) {
    if (Beneath(*folder, run.Root) && PlainAbsolute(*folder)) platform::RemoveEmptyFolder(*folder);
  }
}

// Makes again the folders the run emptied and took away, outermost first, before the files go
// back into them.
void MakeRemovedFolders(const TJournalRun& run) {
  for (auto folder = run.RemovedFolders.rbegin(); folder != run.RemovedFolders.rend(); ++folder) {
    if (PlainAbsolute(*folder)) platform::MakeFolders(*folder);
  }
}

// Moves the file back when it is still what the run left, checked while it is locked: a save
// that begins meanwhile finds it locked and fails at once.
std::error_code MoveLocked(const std::string& from, const std::string& to,
                           const TFingerprint& expected) {
  platform::TFile file;
  if (auto error = platform::OpenExclusive(from, file)) return error;
  platform::TFileStatus held, atPath;
  if (auto error = platform::StatusOf(file, held)) return error;
  TFingerprint now = MoveFingerprintOf(held);
  now.HeadHash = expected.HeadHash;  // a move keeps the size and time; the hashes are not asked
  now.TailHash = expected.TailHash;
  const bool samePlace = !platform::EntryStatusOf(from, atPath) && atPath.Inode == held.Inode &&
                         atPath.Device == held.Device;
  if (!samePlace || now != expected) return platform::TRewriteError::FileChanged;
  if (auto error = platform::MakeFolders(platform::FolderPart(to))) return error;
  return platform::MoveFileNoReplace(from, to);
}

std::error_code RemoveCopy(const TStep& step) {
  const TJournalEntry& e = *step.Entry;
  platform::TFile copy;
  if (auto error = platform::OpenExclusive(e.ToPath, copy)) return error;
  if (!SameBytes(e.FromPath, e.ToPath)) return platform::TRewriteError::FileChanged;
  return platform::RemoveFile(e.ToPath);
}

TJournalRun UndoRecordOf(const TJournalRun& run, const std::vector<TStep>& steps,
                         std::string_view group) {
  TJournalRun undo;
  undo.Group = group;
  undo.Time = static_cast<std::int64_t>(std::time(nullptr));
  undo.Kind = "undo";
  undo.Root = run.Root;
  undo.Id = NewRunId();
  undo.Undoes = run.Id;
  for (const TStep& step : steps) {
    if (step.Kind != TStepKind::Restore || step.Entry->Action != TJournalAction::Move) continue;
    TJournalEntry entry;
    entry.FromPath = step.Current;
    entry.ToPath = step.Entry->FromPath;
    entry.After = step.Entry->After;
    undo.Entries.push_back(std::move(entry));
  }
  return undo;
}

// What a kill left in the folders of an entry goes with the step that finds it.
void RemoveStraysAround(const TJournalEntry& entry) {
  platform::RemoveStrayTemporaries(platform::FolderPart(entry.FromPath));
  if (platform::FolderPart(entry.ToPath) != platform::FolderPart(entry.FromPath))
    platform::RemoveStrayTemporaries(platform::FolderPart(entry.ToPath));
}

// An undo of a save stopped before its new file took the old one's place: the file is as the
// save left it.
bool RewriteNeverPlaced(const TJournalEntry& entry) {
  return entry.Action == TJournalAction::Rewrite && entry.Before != TFingerprint{} &&
         StillMatches(entry.FromPath, entry.Before);
}

TUndoResult UndoRunLocked(const TJournal& journal, const TJournalRun& run, std::string_view group);

// Undoes again the run an interrupted undo was undoing, when that undo never changed its file.
void UndoAgain(const TJournal& journal, const TJournalRun& undo, TUndoResult& result) {
  for (const TJournalRun& run : journal.Runs()) {
    if (run.Id != undo.Undoes) continue;
    const TUndoResult again = UndoRunLocked(journal, run, undo.Group);
    result.Steps.insert(result.Steps.end(), again.Steps.begin(), again.Steps.end());
    result.Errors.insert(result.Errors.end(), again.Errors.begin(), again.Errors.end());
    result.PutBack.insert(result.PutBack.end(), again.PutBack.begin(), again.PutBack.end());
    return;
  }
  result.Errors.push_back("the run the stopped undo was undoing is no longer in the journal");
}

// An undo that was stopped: each file still where the undo found it goes where it was to go;
// an undo of a save that never placed its new file is done again. Without `act`, only what it
// would do is said.
TUndoResult CompleteUndo(const TJournal& journal, const TJournalRun& undo, bool act) {
  TUndoResult result;
  TJournalDone done;
  done.Id = undo.Id;
  bool again = false;
  for (std::size_t i = 0; i < undo.Entries.size(); ++i) {
    const TJournalEntry& e = undo.Entries[i];
    if (act) RemoveStraysAround(e);
    if (const std::string why = Unsound(e, undo); !why.empty()) {
      result.Errors.push_back(Quoted(e.FromPath) + ": " + why);
      done.NotDone.push_back(i);
    } else if (StillMatches(e.ToPath, e.After)) {
      result.Steps.push_back(Quoted(e.ToPath) + " is back already");
      if (act) result.PutBack.push_back({e.FromPath, e.ToPath});
    } else if (RewriteNeverPlaced(e)) {
      result.Steps.push_back("restore the old tag of " + Quoted(e.FromPath) + " as " +
                             Quoted(e.ToPath) + ": the stopped undo is done again");
      done.NotDone.push_back(i);  // this undo changed nothing; the one below does it
      again = true;
    } else if (!StillMatches(e.FromPath, e.After)) {
      result.Errors.push_back(Quoted(e.FromPath) + " is not as the undo left it: undo the run " +
                              "it undid once more");
      done.NotDone.push_back(i);
    } else if (!act) {
      result.Steps.push_back("finish: " + Quoted(e.FromPath) + " back to " + Quoted(e.ToPath));
    } else if (const auto error = e.Action == TJournalAction::Move
                                      ? MoveLocked(e.FromPath, e.ToPath, e.After)
                                      : platform::RenameNoReplace(e.FromPath, e.ToPath)) {
      result.Errors.push_back(Quoted(e.FromPath) + ": " + error.message());
      done.NotDone.push_back(i);
    } else {
      result.Steps.push_back("finish: " + Quoted(e.FromPath) + " back to " + Quoted(e.ToPath));
      result.PutBack.push_back({e.FromPath, e.ToPath});
    }
  }
  if (!act) return result;
  if (auto error = journal.AppendDone(done)) {
    result.Errors.push_back("the finished undo could not be recorded: " + error.message());
    return result;
  }
  if (again) UndoAgain(journal, undo, result);
  return result;
}

// A run stopped before it changed any file: recorded as done with nothing done, so that it is
// no longer a step of the history.
void RecordNothingDone(const TJournal& journal, const TJournalRun& run,
                       const std::vector<TStep>& steps) {
  if (run.Done || run.Id.empty()) return;
  for (const TStep& step : steps) {
    if (step.Kind != TStepKind::Skip) return;
  }
  TJournalDone done;
  done.Id = run.Id;
  for (std::size_t i = 0; i < run.Entries.size(); ++i) done.NotDone.push_back(i);
  journal.AppendDone(done);
}

}  // namespace

TUndoResult PlanUndo(const TJournal& journal, const TJournalRun& run) {
  if (run.Kind == "undo" && !run.Done) return CompleteUndo(journal, run, false);
  TUndoResult result;
  LocateAll(journal, run, result);
  return result;
}

TUndoResult UndoRun(const TJournal& journal, const TJournalRun& run, std::string_view group) {
  const platform::TFile undoing = journal.MarkUndoRunning();
  if (run.Kind == "undo" && !run.Done) return CompleteUndo(journal, run, true);
  return UndoRunLocked(journal, run, group);
}

namespace {

TUndoResult UndoRunLocked(const TJournal& journal, const TJournalRun& run, std::string_view group) {
  TUndoResult result;
  const std::vector<TStep> steps = LocateAll(journal, run, result);
  if (result.Refused) return result;
  RecordNothingDone(journal, run, steps);
  TJournalRun undo = UndoRecordOf(run, steps, group);
  // Moves are recorded before the first file moves; a rewrite records itself as it goes.
  if (!undo.Entries.empty()) {
    if (auto error = journal.Append(undo)) {
      result.Errors.push_back(JournalFailureMessage(journal, error, "the undo"));
      result.Refused = true;
      return result;
    }
  }
  if (run.Kind == "move") MakeRemovedFolders(run);
  TJournalDone done;
  done.Id = undo.Id;
  std::size_t moveIndex = 0;
  // What a kill left in the folders the undo works in goes with it; each folder is looked
  // through once.
  std::unordered_set<std::string> swept;
  const auto sweep = [&swept](std::string folder) {
    if (swept.insert(folder).second) platform::RemoveStrayTemporaries(folder);
  };
  for (const TStep& step : steps) {
    std::error_code error;
    const bool move = step.Entry->Action == TJournalAction::Move;
    if (step.Kind == TStepKind::RemoveCopy) {
      error = RemoveCopy(step);
    } else if (step.Kind == TStepKind::Restore) {
      error = move ? MoveLocked(step.Current, step.Entry->FromPath, step.Entry->After)
                   : UndoRewrite(journal, step, undo);
      if (move && error) done.NotDone.push_back(moveIndex);
      if (move) ++moveIndex;
    }
    if (error) {
      result.Errors.push_back(Quoted(step.Current) + ": " + error.message());
    } else if (step.Kind == TStepKind::Restore) {
      result.PutBack.push_back({step.Current, step.Entry->FromPath});
    } else if (step.Kind == TStepKind::RemoveCopy) {
      result.PutBack.push_back({step.Entry->ToPath, step.Entry->FromPath});
    }
    sweep(platform::FolderPart(step.Current));
    sweep(platform::FolderPart(step.Entry->FromPath));
    if (!error && move && run.Id.empty() && run.Kind == "move")
      RemoveEmptyParents(platform::FolderPart(step.Current), run.Root);
  }
  if (run.Kind == "move") RemoveMadeFolders(run);
  if (!undo.Entries.empty()) journal.AppendDone(done);
  return result;
}

}  // namespace

}  // namespace sorrelwright
