// The background search: a thread that walks a folder tree, or every fixed drive, depth first and
// turns every file matching a mask into a list line. Its owner polls it; it signals nothing.
#pragma once

#include <sys/types.h>

#include <atomic>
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
  const std::vector<std::string>& Roots() const { return FRoots; }
  // The code page the tags' single-byte texts are read in; set before Start.
  void SetCodePage(const TCodePage& codePage) { FTrack.CodePage = codePage; }

  // Set once the search has ended by itself; read without the lock.
  std::atomic<bool> Done{false};

 private:
  void CollectRoots();
  void Execute();
  void SearchRoots();
  void SearchFolder(const std::string& path, dev_t rootDevice);
  void AddEntry(const std::string& path, const std::string& name);

  std::string FMask;
  std::vector<std::string> FRoots;
  std::vector<std::string> FResults;  // guarded by FLock
  std::string LastFolder;             // guarded by FLock
  std::string FStartFolder;
  std::atomic<bool> FTerminated{false};
  mutable std::mutex FLock;
  bool FStarted = false;
  std::thread FThread;
  // Used by the search thread alone, file after file, so that their strings keep their capacity;
  // LoadListFields clears it for each.
  TMP3File FTrack;
  std::string FPath;
};

}  // namespace sorrelwright
