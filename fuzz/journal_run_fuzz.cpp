// The journal's run decoder over any payload, and a decoded run written again reading back the
// same: paths of any bytes survive their escapes. The same bytes as a whole journal: the framed
// reader keeps every stretch it reports inside the text, and what the journal writes for the runs
// it read reads back whole.
#include <cstdint>
#include <string>

#include "library/journal.h"
#include "library/journal_text.h"
#include "memory_file.h"

using namespace sorrelwright;

namespace {

void CheckRunRoundTrip(std::string_view payload) {
  TJournalRun run;
  if (!DecodeRun(payload, run)) return;
  const std::string text = EncodeRun(run);
  TJournalRun again;
  fuzz::Require(DecodeRun(text, again), "a written run reads back");
  fuzz::Require(again.Root == run.Root && again.Kind == run.Kind && again.Time == run.Time &&
                    again.Id == run.Id && again.Undoes == run.Undoes && again.Group == run.Group &&
                    again.MadeFolders == run.MadeFolders &&
                    again.Entries.size() == run.Entries.size(),
                "the run's head reads back");
  for (std::size_t i = 0; i < run.Entries.size(); ++i) {
    const TJournalEntry& a = run.Entries[i];
    const TJournalEntry& b = again.Entries[i];
    fuzz::Require(a.FromPath == b.FromPath && a.ToPath == b.ToPath && a.After == b.After &&
                      a.HeadBlob == b.HeadBlob && a.TailBlob == b.TailBlob,
                  "each entry reads back");
  }
  fuzz::Require(EncodeRun(again) == text, "the text is written the same again");
}

void CheckJournal(std::string_view text) {
  const journal::TParsedJournal parsed = journal::ParseJournal(text);
  const auto inside = [&](std::size_t offset, std::size_t length) {
    return offset <= text.size() && length <= text.size() - offset;
  };
  for (const TJournalDamage& damage : parsed.Contents.Damage) {
    fuzz::Require(
        damage.Offset >= 0 && damage.Bytes > 0 &&
            inside(static_cast<std::size_t>(damage.Offset), static_cast<std::size_t>(damage.Bytes)),
        "damage lies inside the text");
  }
  fuzz::Require(parsed.Records.size() == parsed.Contents.Runs.size(), "a place for every run");
  std::string written;
  for (std::size_t i = 0; i < parsed.Records.size(); ++i) {
    const auto& [run, done, removed] = parsed.Records[i];
    fuzz::Require(inside(run.first, run.second) && inside(done.first, done.second) &&
                      inside(removed.first, removed.second),
                  "records lie inside the text");
    written += journal::Record(EncodeRun(parsed.Contents.Runs[i]));
  }
  const journal::TParsedJournal again = journal::ParseJournal(written);
  fuzz::Require(
      again.Contents.Damage.empty() && again.Contents.Runs.size() == parsed.Contents.Runs.size(),
      "the runs read, written again, read back whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRunRoundTrip(bytes);
  CheckJournal(bytes);
  return 0;
}
