// The undo journal: before a save or a move touches a file, what it will do is recorded here,
// durably, and once it has acted, what it did. A run (one save, one move of many files, one undo)
// is a record of an append-only file, framed by its length and a checksum so that a damaged
// record hides nothing after it; the bytes a save removes are kept beside it as blobs named by
// their content and checked before they are restored, so a picture shared by a whole album is
// stored once. The journal is bounded: past its size limit the oldest runs are dropped.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/file_queries.h"

namespace sorrelwright {

// What a file was when a run left it: enough to tell that nobody has changed it since.
struct TFingerprint {
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  std::uint64_t HeadHash = 0;  // of its first 4 KiB
  std::uint64_t TailHash = 0;  // of its last 4 KiB

  bool operator==(const TFingerprint&) const = default;
};

// The fingerprint of a file that is only moved, from its status: its size and modification time,
// without the hashes (both 0), which would cost a move of many files two reads each. A move keeps
// both.
TFingerprint MoveFingerprintOf(const platform::TFileStatus& status);
// Whether the file at the path still has the fingerprint; one without hashes is compared by size
// and modification time alone.
bool StillMatches(const std::string& path, const TFingerprint& expected);
// The fingerprint of the file at the path, or of an open file; an error when it cannot be read.
std::error_code FingerprintOf(const std::string& path, TFingerprint& fingerprint);
std::error_code FingerprintOf(const platform::TFile& file, TFingerprint& fingerprint);

enum class TJournalAction { Rewrite, Move };

// One file of a run.
struct TJournalEntry {
  TJournalAction Action = TJournalAction::Move;
  std::string FromPath;  // where the file was before the run
  std::string ToPath;    // where the run left it
  TFingerprint After;    // the file as the run left it
  // Rewrite: the bytes before and after the audio in the old file (blob references, empty for
  // none), how many bytes stand before and after the audio in the new file, and the old file's
  // modification time.
  std::string HeadBlob;
  std::string TailBlob;
  std::int64_t HeadSizeAfter = 0;
  std::int64_t TailSizeAfter = 0;
  std::int64_t ModifiedBeforeNs = 0;
  // Rewrite: the file before the run (all 0 in runs recorded without it); a move keeps After.
  TFingerprint Before;
};

struct TJournalRun {
  std::int64_t Time = 0;  // seconds since 1970
  std::string Kind;       // "save", "move" or "undo"
  std::vector<TJournalEntry> Entries;
  std::int64_t BlobBytes = 0;  // bytes of blobs this run stored that no earlier run had
  std::string Root;            // a move's root folder: an undo takes away the folders it made
  // Runs recorded before runs had an id are complete; a run with one is complete once the record
  // of what it did follows.
  std::string Id;
  bool Done = true;
  std::string Undoes;                    // an undo: the id of the run it undoes, when it has one
  std::vector<std::string> MadeFolders;  // a move: the folders it was to make, outermost first
  // The runs of one fix of many files (and of its undo) share a group id: one step to undo.
  std::string Group;
  // A move: the folders its files left that it took away once empty, innermost first.
  std::vector<std::string> RemovedFolders;
};

// What a run did, recorded after it acted: the entries that did not happen, and the entries
// whose file ended under another name than the one planned.
struct TJournalDone {
  std::string Id;
  std::vector<std::size_t> NotDone;
  std::vector<std::pair<std::size_t, std::string>> Renamed;
  // Written as a record of its own after the done record (see EncodeRemovedFolders).
  std::vector<std::string> RemovedFolders;
};

// A stretch of the journal that holds no whole record: skipped, and said.
struct TJournalDamage {
  std::int64_t Offset = 0;
  std::int64_t Bytes = 0;
};

struct TJournalContents {
  std::vector<TJournalRun> Runs;  // oldest first
  std::vector<TJournalDamage> Damage;
};

// Failures of the journal itself, as opposed to those of the files it protects.
enum class TJournalError {
  BlobMissing = 1,  // a blob a run names is not in the journal
  BlobDamaged,      // a blob's bytes no longer match its name
  NoStateFolder,    // neither XDG_STATE_HOME nor HOME says where the journal lives
};
const std::error_category& JournalCategory();
std::error_code make_error_code(TJournalError error);

// A fresh id for a run.
std::string NewRunId();

// The text of a run's record, built entry by entry: a move of many files adds its entries
// straight from its plan, without a copy of each path in a TJournalRun.
class TRunText {
 public:
  TRunText(std::int64_t time, std::string_view kind, std::int64_t blobBytes, std::string_view root);
  void Reserve(std::size_t entries, std::size_t pathBytes);
  void Add(const TJournalEntry& entry);
  void AddMove(std::string_view from, std::string_view to, const TFingerprint& after);
  void SetId(std::string_view id);
  void SetUndoes(std::string_view id);
  void SetGroup(std::string_view id);
  void AddMadeFolder(std::string_view folder);

  const std::string& Text() const { return FText; }
  std::int64_t BlobBytes() const { return FBlobBytes; }
  bool HasEntries() const { return FHasEntries; }

 private:
  std::string FText;
  std::int64_t FBlobBytes;
  bool FHasEntries = false;
};

class TJournal {
 public:
  static constexpr std::int64_t kDefaultLimit = std::int64_t{256} << 20;

  // A journal in `folder`; an empty folder is a journal that is off and records nothing.
  explicit TJournal(std::string folder, std::int64_t limit = kDefaultLimit);
  // The journal of this user: $XDG_STATE_HOME/sorrelwright (default ~/.local/state/...), or
  // none when SORRELWRIGHT_JOURNAL is "off". With neither variable set it is missing: off, with
  // Missing() saying so, and saves and moves refuse to run without it.
  static TJournal ForUser();

  bool Enabled() const { return !FFolder.empty(); }
  bool Missing() const { return FMissing; }
  const std::string& Folder() const { return FFolder; }

  // Held while an undo runs, so that a save that finds a file locked can say who holds it.
  platform::TFile MarkUndoRunning() const;
  bool UndoRunning() const;

  // Stores bytes as blobs, cut at `cuts` (offsets into the bytes) so that shared pieces, such as
  // pictures, are stored once; `reference` names them for LoadBlob. Adds what it newly stored to
  // `stored`.
  std::error_code StoreBlob(std::string_view bytes, const std::vector<std::size_t>& cuts,
                            std::string& reference, std::int64_t& stored) const;
  // Loads and checks the bytes; `failed` names the blob that is missing or damaged.
  std::error_code LoadBlob(std::string_view reference, std::string& bytes,
                           std::string* failed = nullptr) const;

  // Appends the run and flushes it to the disk. The journal may pass its limit by it:
  // TrimPastLimit takes it back, off the path of the save.
  std::error_code Append(const TJournalRun& run) const;
  std::error_code Append(const TRunText& run) const;
  std::error_code AppendDone(const TJournalDone& done) const;
  // The runs, oldest first, with what the records told of them; damaged stretches are skipped.
  TJournalContents Read() const;
  std::vector<TJournalRun> Runs() const { return Read().Runs; }
  // Drops the oldest runs while the journal and its blobs take more than the limit (the newest
  // run always stays), then the blobs no run names. Below the limit it reads two small files;
  // past it, the whole journal, which takes a while on a full one: the front ends call it once
  // their work is done (the command line before it exits, the window on a thread of its own),
  // never between a save and its report.
  void TrimPastLimit() const;

 private:
  std::string JournalPath() const;
  std::string BlobPath(std::string_view name) const;
  std::error_code StoreOneBlob(std::string_view bytes, std::string& name,
                               std::int64_t& stored) const;
  std::error_code AppendText(std::string_view payload, std::int64_t blobBytes) const;
  std::int64_t AddBlobBytes(std::int64_t added) const;
  void Trim(std::int64_t held) const;
  void SweepBlobs(const std::set<std::string>& names) const;

  std::string FFolder;
  std::int64_t FLimit;
  bool FMissing = false;
  // A shared lock on the blob store from a run's first stored blob until its record is in: no
  // trim removes the blobs of a record in flight.
  mutable platform::TFile FBlobsInFlight;
};

// The text of a run's record and back; false for text that is not a whole record.
std::string EncodeRun(const TJournalRun& run);
bool DecodeRun(std::string_view payload, TJournalRun& run);
std::string EncodeDone(const TJournalDone& done);
bool DecodeDone(std::string_view payload, TJournalDone& done);
// The folders a run took away, as a record of their own: shaped like a done record whose id no
// run has ("done ID emptied", a line "at N PATH" for each folder), which readers that know
// nothing of it pass over without a word.
std::string EncodeRemovedFolders(const TJournalDone& done);
bool DecodeRemovedFolders(std::string_view payload, std::string& id,
                          std::vector<std::string>& folders);

// The message for a journal that failed while `what` ("the save", "the moves") was recorded:
// it names the journal, says nothing changed, and how to go on without undo.
std::string JournalFailureMessage(const TJournal& journal, std::error_code error,
                                  std::string_view what);

}  // namespace sorrelwright

template <>
struct std::is_error_code_enum<sorrelwright::TJournalError> : std::true_type {};
