// The undo journal: before a save or a move touches a file, what it takes to go back is recorded
// here, durably. A run (one save, one move of many files, one undo) is one record of an
// append-only file; the bytes a save removes are kept beside it as blobs named by their content,
// so a picture shared by a whole album is stored once. The journal is bounded: past its size
// limit the oldest runs are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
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
};

struct TJournalRun {
  std::int64_t Time = 0;  // seconds since 1970
  std::string Kind;       // "save", "move" or "undo"
  std::vector<TJournalEntry> Entries;
  std::int64_t BlobBytes = 0;  // bytes of blobs this run stored that no earlier run had
  std::string Root;            // a move's root folder: an undo takes away the folders it made
};

// The text of a run's record, built entry by entry: a move of many files adds its entries
// straight from its plan, without a copy of each path in a TJournalRun.
class TRunText {
 public:
  TRunText(std::int64_t time, std::string_view kind, std::int64_t blobBytes, std::string_view root);
  void Reserve(std::size_t entries, std::size_t pathBytes);
  void Add(const TJournalEntry& entry);
  void AddMove(std::string_view from, std::string_view to, const TFingerprint& after);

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
  // none when SORRELWRIGHT_JOURNAL is "off".
  static TJournal ForUser();

  bool Enabled() const { return !FFolder.empty(); }
  const std::string& Folder() const { return FFolder; }

  // Stores bytes as blobs, cut at `cuts` (offsets into the bytes) so that shared pieces, such as
  // pictures, are stored once; `reference` names them for LoadBlob. Adds what it newly stored to
  // `stored`.
  std::error_code StoreBlob(std::string_view bytes, const std::vector<std::size_t>& cuts,
                            std::string& reference, std::int64_t& stored) const;
  std::error_code LoadBlob(std::string_view reference, std::string& bytes) const;

  // Appends the run and flushes it to the disk; then drops the oldest runs past the limit.
  std::error_code Append(const TJournalRun& run) const;
  std::error_code Append(const TRunText& run) const;
  // The complete runs, oldest first; a torn last record is ignored.
  std::vector<TJournalRun> Runs() const;

 private:
  std::string JournalPath() const;
  std::string BlobPath(std::string_view name) const;
  std::error_code StoreOneBlob(std::string_view bytes, std::string& name,
                               std::int64_t& stored) const;
  std::error_code CutTornEnd(const platform::TFile& appending, std::int64_t& held) const;
  void Trim(std::int64_t held) const;

  std::string FFolder;
  std::int64_t FLimit;
};

// The text of a run's record and back; false for text that is not a whole record.
std::string EncodeRun(const TJournalRun& run);
bool DecodeRun(std::string_view payload, TJournalRun& run);

}  // namespace sorrelwright
