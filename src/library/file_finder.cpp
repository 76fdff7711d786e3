#include "library/file_finder.h"

#include <utility>

#include "library/list_line.h"
#include "library/track.h"
#include "platform/folders.h"

namespace sorrelwright {

TFileFinder::TFileFinder(bool createSuspended, std::string mask, std::string startFolder)
    : FMask(std::move(mask)), FStartFolder(std::move(startFolder)) {
  CollectRoots();
  if (!createSuspended) Start();
}

TFileFinder::~TFileFinder() {
  Terminate();
  // A thread that never ran is started so that its body sees the stop and ends at once.
  Start();
  Wait();
}

void TFileFinder::Start() {
  if (FStarted) return;
  try {
    FThread = std::thread([this] { Execute(); });
    FStarted = true;
  } catch (...) {
    // No thread could be made: the finder stays as created, and its owner sees no progress.
  }
}

void TFileFinder::Wait() {
  if (FThread.joinable()) FThread.join();
}

int TFileFinder::FoundCount() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FResults.size());
}

std::string TFileFinder::FoundText() const {
  std::lock_guard lock(FLock);
  return JoinListLines(FResults);
}

std::string TFileFinder::LastFolderCopy() const {
  std::lock_guard lock(FLock);
  return LastFolder;
}

std::vector<std::string> TFileFinder::Results() const {
  std::lock_guard lock(FLock);
  return FResults;
}

std::vector<std::string> TFileFinder::TakeResults() {
  std::lock_guard lock(FLock);
  std::vector<std::string> lines;
  lines.swap(FResults);
  return lines;
}

void TFileFinder::CollectRoots() {
  if (!FStartFolder.empty()) {
    FRoots = {FStartFolder};
  } else {
    FRoots = platform::FixedDriveRoots();
  }
}

void TFileFinder::Execute() {
  Done.store(false);
  if (Terminated()) return;
  platform::LowerThreadPriority();  // a failure leaves the search at normal priority
  SearchRoots();
  Terminate();
  Done.store(true);
}

void TFileFinder::SearchRoots() {
  const std::size_t count = FRoots.size();
  for (std::size_t i = 0; i < count; ++i) {
    dev_t device = 0;
    // A root that is no folder gives nothing; its device bounds the descent below it.
    if (platform::FolderDevice(FRoots[i], device)) continue;
    SearchFolder(FRoots[i], device);
  }
}

void TFileFinder::SearchFolder(const std::string& path, dev_t rootDevice) {
  if (Terminated()) return;
  // One listing serves both passes; a folder that cannot be listed yields no entries.
  std::vector<platform::TFolderEntry> entries;
  platform::ListFolder(path, entries);
  // Once begun, the files of a folder are all processed: no stop test in this loop.
  for (const auto& entry : entries) {
    if (platform::MatchesMask(entry.Name, FMask)) AddEntry(path, entry.Name);
  }
  if (Terminated()) return;
  for (const auto& entry : entries) {
    // Hidden folders, links to folders and other file systems are not descended.
    const bool descend = entry.Kind == platform::TEntryKind::Folder && !entry.IsLink &&
                         entry.Name.front() != '.' && entry.Device == rootDevice;
    if (descend) SearchFolder(path + entry.Name + "/", rootDevice);
  }
}

void TFileFinder::AddEntry(const std::string& path, const std::string& name) {
  // The lock covers the whole entry, so a reader never sees a line without its folder.
  std::lock_guard lock(FLock);
  try {
    FPath.assign(path).append(name);
    std::string line;
    try {
      FTrack.LoadListFields(FPath);
      line = EncodeListLine(FPath, FTrack);
    } catch (...) {
      line = FPath;  // the path alone, without separators
    }
    // A new folder is copied before the line goes in, so that a failure changes neither.
    const bool newFolder = LastFolder != path;
    std::string folder;
    if (newFolder) folder = path;
    FResults.push_back(std::move(line));
    if (newFolder) LastFolder.swap(folder);
  } catch (...) {
    // The entry could not be added: it is dropped and LastFolder keeps its value.
  }
}

}  // namespace sorrelwright
