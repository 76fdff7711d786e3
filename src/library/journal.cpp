// The run file of the journal: records appended one at a time under a lock, read back with their
// damage skipped and said, and trimmed with their blobs past the size limit.
#include "library/journal.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "journal_text.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/rewrite.h"

namespace sorrelwright {

using namespace journal;

namespace {

// A trim takes the journal down to this share of its limit, so that the next appends do not
// trim again at once.
constexpr std::int64_t kTrimToPercent = 75;

void CollectBlobNames(const std::string& reference, std::set<std::string>& names) {
  if (reference.empty()) return;
  for (const std::string_view name : Split(reference, '+')) names.emplace(name);
}

class TJournalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "journal"; }
  std::string message(int value) const override {
    switch (static_cast<TJournalError>(value)) {
      case TJournalError::BlobMissing:
        return "the journal's copy of the old bytes is missing";
      case TJournalError::BlobDamaged:
        return "the journal's copy of the old bytes is damaged";
      case TJournalError::NoStateFolder:
        return "neither XDG_STATE_HOME nor HOME is set, so there is no journal";
    }
    return "unknown journal error";
  }
};

// The journal's own failure in words a user can act on.
std::string JournalWords(std::error_code error) {
  using std::errc;
  if (error == errc::no_space_on_device ||
      error == std::error_code(EDQUOT, std::generic_category()))
    return "the disk is full";
  if (error == errc::read_only_file_system) return "its file system is read-only";
  if (error == errc::permission_denied || error == errc::operation_not_permitted)
    return "you may not write there (" + error.message() + ")";
  return error.message();
}

// A number kept only to spare work: not flushed, as a lost or garbled one is counted anew.
void WriteHint(const std::string& path, std::int64_t value) {
  platform::TFile file;
  const std::string text = std::to_string(value);
  if (!platform::CreateForWriting(path, 0600, file))
    platform::WriteAll(file, text.data(), text.size());
}

std::int64_t BlobBytesOf(const std::vector<TJournalRun>& runs) {
  std::int64_t bytes = 0;
  for (const TJournalRun& run : runs) bytes += run.BlobBytes;
  return bytes;
}

}  // namespace

const std::error_category& JournalCategory() {
  static const TJournalCategory category;
  return category;
}

std::error_code make_error_code(TJournalError error) {
  return {static_cast<int>(error), JournalCategory()};
}

std::string NewRunId() {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No random bytes yet: the clock and the process tell runs apart well enough.
    const std::uint64_t mix =
        static_cast<std::uint64_t>(std::time(nullptr)) ^ (std::uint64_t{0x9e37} << 32);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  std::string id;
  AppendHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), id);
  return id;
}

std::string JournalFailureMessage(const TJournal& journal, std::error_code error,
                                  std::string_view what) {
  const std::string where = journal.Missing() ? std::string() : " in '" + journal.Folder() + "'";
  return "cannot record " + std::string(what) + " for undo" + where + ": " + JournalWords(error) +
         "; nothing was changed (to go on without undo, set SORRELWRIGHT_JOURNAL=off)";
}

TJournal::TJournal(std::string folder, std::int64_t limit)
    : FFolder(std::move(folder)), FLimit(limit) {
  if (!FFolder.empty() && FFolder.back() != '/') FFolder += '/';
}

TJournal TJournal::ForUser() {
  const char* setting = std::getenv("SORRELWRIGHT_JOURNAL");
  if (setting != nullptr && std::string_view(setting) == "off") return TJournal("");
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return TJournal(std::string(state) + "/sorrelwright");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return TJournal(std::string(home) + "/.local/state/sorrelwright");
  }
  TJournal missing("");
  missing.FMissing = true;
  return missing;
}

std::string TJournal::JournalPath() const {
  return FFolder + "journal";
}

platform::TFile TJournal::MarkUndoRunning() const {
  platform::TFile mark;
  if (Enabled() && !platform::MakeFolders(FFolder)) {
    platform::OpenLockFile(FFolder + "undo-running", platform::TLockKind::Exclusive, true, mark);
  }
  return mark;
}

bool TJournal::UndoRunning() const {
  if (!Enabled()) return false;
  platform::TFile probe;
  return platform::OpenLockFile(FFolder + "undo-running", platform::TLockKind::Shared, false,
                                probe) == std::errc::operation_would_block;
}

std::error_code TJournal::Append(const TJournalRun& run) const {
  if (!Enabled()) return {};
  return Append(TextOf(run));
}

std::error_code TJournal::Append(const TRunText& run) const {
  if (FMissing) return TJournalError::NoStateFolder;
  if (!Enabled()) return {};
  return AppendText(run.Text(), run.BlobBytes());
}

std::error_code TJournal::AppendDone(const TJournalDone& done) const {
  if (!Enabled()) return {};
  if (auto error = AppendText(EncodeDone(done), 0)) return error;
  if (done.RemovedFolders.empty()) return {};
  return AppendText(EncodeRemovedFolders(done), 0);
}

// Appends one record under the journal's lock. A record cut short by a kill or a full disk is
// left where it is (it reads as damage); the new record begins on a line of its own after it.
std::error_code TJournal::AppendText(std::string_view payload, std::int64_t blobBytes) const {
  if (auto error = platform::MakeFolders(FFolder)) return error;
  platform::TFile lock;
  if (auto error = platform::OpenLocked(FFolder + "lock", lock)) return error;
  // Once the record is in, it names the blobs: a trim may look at them.
  FBlobsInFlight.Close();
  platform::TFile file;
  if (auto error = platform::OpenForAppending(JournalPath(), 0600, file)) return error;
  std::int64_t size = 0;
  if (auto error = platform::FileSize(file, size)) return error;
  std::string head;
  if (size > 0) {
    platform::TFile reading;
    char last = '\n';
    std::size_t got = 0;
    if (auto error = platform::OpenForReading(JournalPath(), reading)) return error;
    if (auto error = platform::ReadAt(reading, size - 1, &last, 1, got)) return error;
    if (last != '\n') head = "\n";
  }
  head += RecordHead(payload);
  // The payload is written as it is, between its head and its line end: a move's record holds
  // every file of the move, and is not copied once more to join the three.
  std::error_code error = platform::WriteAll(file, head.data(), head.size());
  if (!error) error = platform::WriteAll(file, payload.data(), payload.size());
  if (!error) error = platform::WriteAll(file, "\n", 1);
  if (!error) error = platform::Sync(file);
  if (!error) error = file.Close();
  // A journal made just now is in its folder only once the folder is flushed too.
  if (!error && size == 0) error = platform::SyncFolder(FFolder);
  if (error) return error;
  AddBlobBytes(blobBytes);
  return {};
}

// The blob bytes the runs hold, kept in a small file beside the journal and counted up with every
// record, so that a trim knows whether it has work without reading the journal.
std::int64_t TJournal::AddBlobBytes(std::int64_t added) const {
  std::string text;
  std::int64_t total = 0;
  if (platform::ReadWholeFile(FFolder + "blob-bytes", text) || !ToNumber(text, total)) {
    total = BlobBytesOf(Read().Runs);
  } else {
    total += added;
  }
  WriteHint(FFolder + "blob-bytes", total);
  return total;
}

TJournalContents TJournal::Read() const {
  std::string text;
  if (!Enabled() || platform::ReadWholeFile(JournalPath(), text)) return {};
  return ParseJournal(text).Contents;
}

void TJournal::TrimPastLimit() const {
  if (!Enabled()) return;
  platform::TFile journal;
  std::int64_t size = 0;
  if (platform::OpenForReading(JournalPath(), journal) || platform::FileSize(journal, size)) return;
  // Under the lock an append takes: no record comes in between the read and the rewrite, and
  // none names a blob the sweep is about to remove.
  platform::TFile lock;
  if (platform::OpenLocked(FFolder + "lock", lock)) return;
  Trim(size + AddBlobBytes(0));
}

// `held` tells of the journal and its blobs: in the usual case, far below the limit, no record
// is read. A run's records are kept as they are, damage is left out.
void TJournal::Trim(std::int64_t held) const {
  if (held <= FLimit) return;
  std::string text;
  if (platform::ReadWholeFile(JournalPath(), text)) return;
  const TParsedJournal parsed = ParseJournal(text);
  const std::vector<TJournalRun>& runs = parsed.Contents.Runs;
  std::int64_t total = static_cast<std::int64_t>(text.size()) + BlobBytesOf(runs);
  const std::int64_t goal = FLimit / 100 * kTrimToPercent;
  std::size_t first = 0;
  while (first + 1 < runs.size() && total > goal) {
    total -= static_cast<std::int64_t>(parsed.Records[first].Run.second +
                                       parsed.Records[first].Done.second +
                                       parsed.Records[first].RemovedFolders.second);
    total -= runs[first].BlobBytes;
    ++first;
  }
  std::string kept;
  std::set<std::string> names;
  std::int64_t keptBlobBytes = 0;
  for (std::size_t i = first; i < runs.size(); ++i) {
    for (const auto& [offset, length] :
         {parsed.Records[i].Run, parsed.Records[i].Done, parsed.Records[i].RemovedFolders})
      kept.append(text, offset, length);
    keptBlobBytes += runs[i].BlobBytes;
    for (const TJournalEntry& entry : runs[i].Entries) {
      CollectBlobNames(entry.HeadBlob, names);
      CollectBlobNames(entry.TailBlob, names);
    }
  }
  if (platform::WriteWholeFile(JournalPath(), kept, 0600, true)) return;
  WriteHint(FFolder + "blob-bytes", keptBlobBytes);
  SweepBlobs(names);
}

// Removes the blobs no kept run names, unless a run in flight has stored blobs its record does
// not name yet: then the next trim does it.
void TJournal::SweepBlobs(const std::set<std::string>& names) const {
  platform::TFile sweeping;
  if (platform::OpenLockFile(FFolder + "blobs-lock", platform::TLockKind::Exclusive, false,
                             sweeping))
    return;
  std::vector<platform::TFolderEntry> entries;
  if (platform::ListFolder(FFolder + "blobs", entries)) return;
  for (const platform::TFolderEntry& entry : entries) {
    // Names beginning with a dot are blobs still being written.
    if (!entry.Name.starts_with('.') && !names.contains(entry.Name))
      platform::RemoveFile(BlobPath(entry.Name));
  }
}

}  // namespace sorrelwright
