// The cost of the journal's bound, on a journal of RUNS saves each with a blob of its own
// (2 KiB): a save's append below the limit and past it (the same: an append never trims), and
// the trim the front ends run once their work is done, below the limit and past it. Also the
// read of the whole journal, as `undo --list` does it, and with the undo history worked out, as
// the window's Edit menu does each time it opens.
//
// usage: journal_trim FOLDER [RUNS]      (FOLDER is made; it should not exist)
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "library/journal.h"
#include "library/journal_text.h"
#include "library/undo_history.h"

using namespace sorrelwright;

namespace {

constexpr std::int64_t kBlobBytes = 2048;

TJournalRun SaveRun(int i, const std::string& blob) {
  TJournalRun run;
  run.Time = 1800000000 + i;
  run.Kind = "save";
  run.Id = NewRunId();
  run.BlobBytes = kBlobBytes;
  TJournalEntry entry;
  entry.Action = TJournalAction::Rewrite;
  entry.FromPath = "/home/someone/Music/Artist " + std::to_string(i % 500) + "/Album " +
                   std::to_string(i % 37) + "/track " + std::to_string(i) + ".mp3";
  entry.ToPath = entry.FromPath + " renamed.mp3";
  entry.After = {
      .Size = 4000000 + i, .ModifiedNs = 1700000000123456789, .HeadHash = 7, .TailHash = 9};
  entry.HeadBlob = blob;
  entry.HeadSizeAfter = 1200;
  run.Entries.push_back(entry);
  return run;
}

// Writes the journal and its blobs as saves would have left them, without a flush each.
std::int64_t Fill(const std::string& folder, int runs) {
  ::mkdir(folder.c_str(), 0700);
  ::mkdir((folder + "/blobs").c_str(), 0700);
  std::ofstream journal(folder + "/journal", std::ios::binary);
  const std::string bytes(kBlobBytes, 'b');
  std::int64_t total = 0;
  for (int i = 0; i < runs; ++i) {
    const std::string blob = journal::Hex64(static_cast<std::uint64_t>(i) * 2654435761u) + "-2048";
    std::ofstream(folder + "/blobs/" + blob, std::ios::binary) << bytes;
    const TJournalRun run = SaveRun(i, blob);
    const std::string record = journal::Record(EncodeRun(run));
    TJournalDone finished;
    finished.Id = run.Id;
    const std::string done = journal::Record(EncodeDone(finished));
    journal << record << done;
    total += static_cast<std::int64_t>(record.size() + done.size()) + kBlobBytes;
  }
  return total;
}

struct TCost {
  double Wall = 0;
  double Cpu = 0;
};

double CpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename TWork>
TCost Measure(TWork work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = CpuSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuSeconds() - cpu};
}

void Print(const char* what, const TCost& cost) {
  std::printf("%-28s %8.3f s wall %8.3f s cpu\n", what, cost.Wall, cost.Cpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: journal_trim FOLDER [RUNS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::stoi(argv[2]) : 70000;
  const std::int64_t held = Fill(folder, runs);
  std::remove((folder + "/blob-bytes").c_str());
  const std::string extra(kBlobBytes, 'x');
  int next = runs;
  const auto append = [&](std::int64_t limit) {
    const TJournal journal(folder, limit);
    TJournalRun run = SaveRun(next, "");
    std::int64_t stored = 0;
    journal.StoreBlob(extra + std::to_string(next++), {}, run.Entries.front().HeadBlob, stored);
    run.BlobBytes = stored;
    if (journal.Append(run)) std::fprintf(stderr, "append failed\n");
  };
  append(held * 2);  // counts the blob bytes once
  Print("append below the limit", Measure([&] { append(held * 2); }));
  Print("append past the limit", Measure([&] { append(held - 1); }));
  Print("trim below the limit", Measure([&] { TJournal(folder, held * 2).TrimPastLimit(); }));
  Print("trim past the limit", Measure([&] { TJournal(folder, held - 1).TrimPastLimit(); }));
  Print("read of every run", Measure([&] { TJournal(folder).Read(); }));
  std::size_t steps = 0;
  Print("read and undo history", Measure([&] {
          const std::vector<TJournalRun> all = TJournal(folder).Runs();
          steps = HistoryOf(all).Steps.size();
        }));
  std::printf("(%zu steps)\n", steps);
  return 0;
}
