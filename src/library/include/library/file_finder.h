// The background search: a thread that walks a folder tree, or every fixed drive, depth first and
// turns every file matching a mask into a list line. Its owner polls it; it signals nothing.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/track.h"

namespace sorrelwright {

class TFileFinder {
 public:
  // `startFolder` ends in "/" (the caller appends it); empty means every fixed drive. With
  // `createSuspended` the thread waits for Start().
  TFileFinder(bool createSuspended, std::string mask, std::string startFolder);
  // Requests a stop and waits for the thread, which ends after the folder it is in.
  ~TFileFinder();
  TFileFinder(const TFileFinder&) = delete;
  TFileFinder& operator=(const TFileFinder&) = delete;

  // How many threads read the files the search finds: 0 (the default) picks a number from the
  // machine; 1 reads every file on the search thread itself. The lines come in the order of the
  // walk whatever the number. Before Start.
  void SetJobs(int jobs) { FJobs = jobs; }
  // With a limit, the search pauses while that many found lines wait to be taken (TakeLines,
  // TakeResults), so that an owner who streams the lines holds a bounded number; 0, the default,
  // never pauses. Before Start.
  void SetBacklog(std::size_t lines) { FBacklog = lines; }

  // Lets a finder created suspended run; does nothing once it has been started. Start, Wait and
  // the destructor belong to the owner's thread.
  void Start();
  // Asks the search to stop at its next folder boundary. Safe from a signal handler.
  void Terminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // Waits until the thread has ended; returns at once for a finder never started.
  void Wait();

  int FoundCount() const;
  // Every line followed by CR LF.
  std::string FoundText() const;
  // The folder of the latest line, ending in "/"; empty before the first.
  std::string LastFolderCopy() const;
  // A copy of the lines found so far, in the order found.
  std::vector<std::string> Results() const;
  // The lines found, moved out without a copy: the finder holds none afterwards. For an owner
  // whose search has ended.
  std::vector<std::string> TakeResults();
  // Waits until at least `atLeast` lines wait to be taken, the search has ended, or `timeout`
  // has passed; then moves the waiting lines to the end of `lines`. False once the search has
  // ended (or was never started) and these were the last lines.
  bool TakeLines(std::vector<std::string>& lines, std::size_t atLeast,
                 std::chrono::milliseconds timeout);
  const std::vector<std::string>& Roots() const { return FRoots; }
  // The code page the tags' single-byte texts are read in; set before Start.
  void SetCodePage(const TCodePage& codePage) { FTrack.CodePage = codePage; }
  // The code page of ID3v2 texts stored as single bytes (see TMP3File::V2CodePage).
  void SetV2CodePage(const TCodePage& codePage) { FTrack.V2CodePage = codePage; }
  // The number of reader threads SetJobs(0) gives for a search under `folder`.
  static int MachineJobs(const std::string& folder);

  // Set once the search has ended by itself; read without the lock.
  std::atomic<bool> Done{false};

 private:
  void CollectRoots();
  void Execute();
  void SearchRoots();
  void SearchFolder(const std::string& path, dev_t rootDevice);
  void AddEntry(const std::string& path, const std::string& name, bool readable);
  // The line of one entry; `track` is the caller's own, reused from file to file.
  static std::string LineOf(const std::string& path, bool readable, TMP3File& track);
  // Appends a line under FLock (held by the caller).
  void AppendLocked(std::string&& line, std::string_view folder);
  // Wakes a TakeLines that waits, once the lines it asks for are there; under FLock.
  void NotifyIfWantedLocked();
  void WaitForRoom();
  void MarkEnded();

  // Parallel reading: the search thread hands the readers runs of up to kRunFiles entries of one
  // folder, in walk order, one lock and at most one wake-up a run. A reader reads a whole run,
  // and whoever completes the first waiting runs appends their lines.
  static constexpr std::size_t kRunFiles = 16;
  struct TRunEntry {
    std::size_t NameEnd = 0;  // where its name ends in TReadRun::Names
    bool Readable = false;
  };
  struct TReadRun {
    std::string Folder;
    std::string Names;  // the entries' names, one after another
    std::vector<TRunEntry> Entries;
    std::vector<std::string> Lines;
    bool Ready = false;
  };
  void StartReaders(int count);
  void StopReaders();
  void AddToRun(const std::string& folder, const std::string& name, bool readable);
  void SubmitRun();
  void ReadJobs();
  static void ReadRun(TReadRun& run, TMP3File& track, std::string& path);
  void CommitReadyLocked();
  // The search waits while FQueueLimit runs wait for a reader, or while kReadRunsLimit times as
  // many wait for their lines to be appended (behind a run that a reader is slow with); then
  // until half of those are taken and the runs are fewer.
  static constexpr std::size_t kReadRunsLimit = 4;
  bool QueueFullLocked() const;
  bool QueueHalfEmptyLocked() const;

  std::string FMask;
  std::vector<std::string> FRoots;
  std::vector<std::string> FResults;  // guarded by FLock
  std::string LastFolder;             // guarded by FLock
  std::string FStartFolder;
  std::atomic<bool> FTerminated{false};
  mutable std::mutex FLock;
  bool FStarted = false;
  std::thread FThread;
  int FJobs = 0;
  std::size_t FBacklog = 0;
  bool FEnded = false;                  // guarded by FLock: the thread body is over
  std::size_t FWanted = 0;              // guarded by FLock: what a waiting TakeLines asks for
  std::condition_variable FLinesReady;  // with FLock: for TakeLines
  std::condition_variable FRoom;        // with FLock: for a search paused by its backlog

  std::mutex FQueueLock;  // guards the members below; taken before FLock, never after
  std::condition_variable FWork;
  std::condition_variable FSpace;
  std::deque<TReadRun> FRuns;
  std::size_t FNextRun = 0;     // index in FRuns of the first run no reader has taken
  std::size_t FQueueLimit = 0;  // runs waiting for a reader
  bool FWalkEnded = false;
  std::vector<std::thread> FReaders;
  TReadRun FRun;  // the search thread's run being filled, not yet handed over

  // Used by the search thread alone, file after file, when it reads the files itself, so that
  // their strings keep their capacity; LoadListFields clears it for each.
  TMP3File FTrack;
  std::string FPath;
};

}  // namespace sorrelwright
