// The run file of the journal: records appended one at a time under a lock, read back whole, and
// trimmed with their blobs past the size limit.
#include "library/journal.h"

#include <cstdlib>
#include <set>

#include "library/journal_text.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace sorrelwright {

using namespace journal;

namespace {

void CollectBlobNames(const std::string& reference, std::set<std::string>& names) {
  if (reference.empty()) return;
  for (const std::string_view name : Split(reference, '+')) names.emplace(name);
}

}  // namespace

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
  if (home == nullptr || home[0] != '/') return TJournal("");
  return TJournal(std::string(home) + "/.local/state/sorrelwright");
}

std::string TJournal::JournalPath() const {
  return FFolder + "journal";
}

std::error_code TJournal::Append(const TJournalRun& run) const {
  if (!Enabled()) return {};
  return Append(TextOf(run));
}

std::error_code TJournal::Append(const TRunText& run) const {
  if (!Enabled()) return {};
  if (auto error = platform::MakeFolders(FFolder)) return error;
  // One writer at a time: a trim rewrites the journal, which must not lose another's record.
  platform::TFile lock;
  if (auto error = platform::OpenLocked(FFolder + "lock", lock)) return error;
  platform::TFile file;
  if (auto error = platform::OpenForAppending(JournalPath(), 0600, file)) return error;
  std::int64_t held = 0;
  if (auto error = CutTornEnd(file, held)) return error;
  // The payload is written as it is, between its head and its line end: a move's record holds
  // every file of the move, and is not copied once more to join the three.
  const std::string& payload = run.Text();
  const std::string head = RecordHead(payload);
  std::error_code error = platform::WriteAll(file, head.data(), head.size());
  if (!error) error = platform::WriteAll(file, payload.data(), payload.size());
  if (!error) error = platform::WriteAll(file, "\n", 1);
  if (!error) error = platform::Sync(file);
  if (!error) error = file.Close();
  if (!error) {
    Trim(held + static_cast<std::int64_t>(head.size() + payload.size() + 1) + run.BlobBytes());
  }
  return error;
}

// A record cut short, by a kill or a full disk while it was written, would hide every record
// appended after it: it is taken away before the next one is appended. `held` receives what the
// journal then takes with its blobs, told from the records' heads.
std::error_code TJournal::CutTornEnd(const platform::TFile& appending, std::int64_t& held) const {
  platform::TFile file;
  std::int64_t size = 0;
  if (auto error = platform::OpenForReading(JournalPath(), file)) return error;
  if (auto error = platform::FileSize(file, size)) return error;
  const TRecordHeads heads = ReadRecordHeads(file, size);
  held = (heads.TornEnd ? heads.WholeEnd : size) + heads.BlobBytes;
  if (!heads.TornEnd) return {};
  return platform::Truncate(appending, heads.WholeEnd);
}

std::vector<TJournalRun> TJournal::Runs() const {
  std::string text;
  if (!Enabled() || ReadWhole(JournalPath(), text)) return {};
  return ParseRecords(text);
}

// Drops the oldest runs while the journal and its blobs take more than the limit (the newest
// run always stays), then the blobs no run names any more. `held` is what the append that has
// just been made tells of the journal and its blobs: in the usual case, far below the limit,
// no record is read.
void TJournal::Trim(std::int64_t held) const {
  if (held <= FLimit) return;
  std::string text;
  if (ReadWhole(JournalPath(), text)) return;
  std::vector<TJournalRun> runs = ParseRecords(text);
  std::int64_t total = static_cast<std::int64_t>(text.size());
  for (const TJournalRun& run : runs) total += run.BlobBytes;
  if (total <= FLimit) return;
  std::size_t first = 0;
  while (first + 1 < runs.size() && total > FLimit) {
    total -= static_cast<std::int64_t>(Record(runs[first]).size()) + runs[first].BlobBytes;
    ++first;
  }
  std::string kept;
  std::set<std::string> names;
  for (std::size_t i = first; i < runs.size(); ++i) {
    kept += Record(runs[i]);
    for (const TJournalEntry& entry : runs[i].Entries) {
      CollectBlobNames(entry.HeadBlob, names);
      CollectBlobNames(entry.TailBlob, names);
    }
  }
  if (WriteFileDurably(JournalPath(), kept, true)) return;
  std::vector<platform::TFolderEntry> entries;
  if (platform::ListFolder(FFolder + "blobs", entries)) return;
  for (const platform::TFolderEntry& entry : entries) {
    // Names beginning with a dot are blobs still being written.
    if (!entry.Name.starts_with('.') && !names.contains(entry.Name))
      platform::RemoveFile(BlobPath(entry.Name));
  }
}

}  // namespace sorrelwright
