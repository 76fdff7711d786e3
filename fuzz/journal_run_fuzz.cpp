// The journal's run decoder over any payload, and a decoded run written again reading back the
// same: paths of any bytes survive their escapes.
#include <cstdint>
#include <string>

#include "library/journal.h"
#include "memory_file.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  TJournalRun run;
  if (!DecodeRun(payload, run)) return 0;
  const std::string text = EncodeRun(run);
  TJournalRun again;
  fuzz::Require(DecodeRun(text, again), "a written run reads back");
  fuzz::Require(again.Root == run.Root && again.Kind == run.Kind && again.Time == run.Time &&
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
  return 0;
}
