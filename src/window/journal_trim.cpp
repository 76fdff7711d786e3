/*
 * Runs journal trims one at a time on a worker thread: Request starts it or, while it runs, leaves
 * the newest folder and a flag that Run picks up before it ends.
 */
#include "journal_trim.h"

#include <mutex>
#include <string>
#include <thread>

namespace sorrelwright {

namespace {

class TJournalTrimmer {
 public:
  ~TJournalTrimmer() {
    if (FThread.joinable()) FThread.join();
  }

  void Request(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FFolder = folder;
    if (FRunning) {
      FAgain = true;
      return;
    }
    // Joining with FMutex held cannot deadlock: Run clears FRunning in its last locked section and
    // does not lock again.
    if (FThread.joinable()) FThread.join();  // the last trim, ended
    FRunning = true;
    FThread = std::thread([this] { Run(); });
  }

 private:
  void Run() {
    for (;;) {
      std::string folder;
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        folder = FFolder;
      }
      // Done without the lock, so a Request during a long trim returns at once.
      TJournal(folder).TrimPastLimit();
      const std::lock_guard<std::mutex> lock(FMutex);
      if (!FAgain) {
        FRunning = false;
        return;
      }
      FAgain = false;
    }
  }

  std::mutex FMutex;
  std::thread FThread;
  std::string FFolder;
  bool FRunning = false;
  bool FAgain = false;
};

}  // namespace

void TrimJournalInBackground(const TJournal& journal) {
  if (!journal.Enabled()) return;
  static TJournalTrimmer trimmer;
  trimmer.Request(journal.Folder());
}

}  // namespace sorrelwright
