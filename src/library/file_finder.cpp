#include "library/file_finder.h"

#include <algorithm>
#include <iterator>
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
    MarkEnded();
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
  std::vector<std::string> lines;
  {
    std::lock_guard lock(FLock);
    lines.swap(FResults);
  }
  FRoom.notify_one();
  return lines;
}

bool TFileFinder::TakeLines(std::vector<std::string>& lines, std::size_t atLeast,
                            std::chrono::milliseconds timeout) {
  bool more = false;
  {
    std::unique_lock lock(FLock);
    FWanted = std::max<std::size_t>(atLeast, 1);
    FLinesReady.wait_for(lock, timeout, [this] { return FEnded || FResults.size() >= FWanted; });
    FWanted = 0;
    if (lines.empty()) {
      lines.swap(FResults);
    } else {
      std::move(FResults.begin(), FResults.end(), std::back_inserter(lines));
      FResults.clear();
    }
    more = !FEnded;
  }
  FRoom.notify_one();
  return more;
}

int TFileFinder::MachineJobs(const std::string& folder) {
  // Warm, the readers share the processors; cold, they wait on the disk, which serves several
  // small reads at once faster than one after another. A spinning disk gets fewer, as each
  // read moves its head.
  const int processors = platform::ProcessorCount();
  const int jobs = std::clamp(4 * processors, 4, 16);
  return platform::OnRotationalDisk(folder) ? std::min(jobs, 4) : jobs;
}

void TFileFinder::CollectRoots() {
  if (!FStartFolder.empty()) {
    FRoots = {FStartFolder};
  } else {
    FRoots = platform::FixedDriveRoots();
  }
}

void TFileFinder::MarkEnded() {
  {
    std::lock_guard lock(FLock);
    FEnded = true;
  }
  FLinesReady.notify_all();
}

void TFileFinder::Execute() {
  Done.store(false);
  if (!Terminated()) {
    int jobs = FJobs;
    if (jobs <= 0) jobs = FRoots.empty() ? 1 : MachineJobs(FRoots.front());
    // The readers lower their own priority, from the owner's, as the search thread does next.
    if (jobs > 1) StartReaders(jobs);
    platform::LowerThreadPriority();  // a failure leaves the search at normal priority
    SearchRoots();
    StopReaders();
    Terminate();
    Done.store(true);
  }
  MarkEnded();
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
    // Named pipes, devices and sockets are passed over: opening one may wait for a writer, and
    // reading it takes what belongs to another program. Folders and links that lead nowhere are
    // listed without being opened.
    if (entry.Kind == platform::TEntryKind::Other) continue;
    if (!platform::MatchesMask(entry.Name, FMask)) continue;
    const bool readable = entry.Kind == platform::TEntryKind::File;
    if (FReaders.empty()) {
      AddEntry(path, entry.Name, readable);
    } else {
      AddToRun(path, entry.Name, readable);
    }
  }
  SubmitRun();  // the folder's last run
  if (Terminated()) return;
  for (const auto& entry : entries) {
    // Hidden folders, links to folders and other file systems are not descended.
    const bool descend = entry.Kind == platform::TEntryKind::Folder && !entry.IsLink &&
                         entry.Name.front() != '.' && entry.Device == rootDevice;
    if (descend) SearchFolder(path + entry.Name + "/", rootDevice);
  }
}

std::string TFileFinder::LineOf(const std::string& path, bool readable, TMP3File& track) {
  try {
    if (readable) {
      track.LoadListFields(path);
    } else {
      track.Clear();  // what loading gives for an entry that is no file
    }
    return EncodeListLine(path, track);
  } catch (...) {
    // The path alone, without separators. A path holding separators gets all five after it, so
    // that the line can never pass for one whose path ends at its first separator.
    std::string line = path;
    if (!PathFitsListLine(path)) line += "\x01\x02\x03\x04\x05";
    return line;
  }
}

void TFileFinder::AppendLocked(std::string&& line, std::string_view folder) {
  // A new folder is copied before the line goes in, so that a failure changes neither.
  const bool newFolder = LastFolder != folder;
  std::string copy;
  if (newFolder) copy = folder;
  FResults.push_back(std::move(line));
  if (newFolder) LastFolder.swap(copy);
}

void TFileFinder::NotifyIfWantedLocked() {
  if (FWanted != 0 && FResults.size() >= FWanted) FLinesReady.notify_one();
}

void TFileFinder::WaitForRoom() {
  if (FBacklog == 0) return;
  std::unique_lock lock(FLock);
  // A stop cannot wake the wait (it may come from a signal handler): the wait looks again now
  // and then. After a stop the files of the folder under way go in all the same.
  while (FResults.size() >= FBacklog && !Terminated()) {
    FRoom.wait_for(lock, std::chrono::milliseconds(20));
  }
}

void TFileFinder::AddEntry(const std::string& path, const std::string& name, bool readable) {
  WaitForRoom();
  // The lock covers the whole entry, so a reader never sees a line without its folder.
  std::lock_guard lock(FLock);
  try {
    FPath.assign(path).append(name);
    AppendLocked(LineOf(FPath, readable, FTrack), path);
  } catch (...) {
    // The entry could not be added: it is dropped and LastFolder keeps its value.
  }
  NotifyIfWantedLocked();
}

void TFileFinder::StartReaders(int count) {
  // A few runs a reader wait to be taken: enough that none runs dry while the search lists the
  // next folder.
  FQueueLimit = 8 * static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    try {
      FReaders.emplace_back([this] { ReadJobs(); });
    } catch (...) {
      break;  // fewer readers; with none, the search thread reads the files itself
    }
  }
}

void TFileFinder::StopReaders() {
  {
    std::lock_guard lock(FQueueLock);
    FWalkEnded = true;
  }
  FWork.notify_all();
  for (std::thread& reader : FReaders) reader.join();
}

void TFileFinder::AddToRun(const std::string& folder, const std::string& name, bool readable) {
  const std::size_t namesSize = FRun.Names.size();
  try {
    if (FRun.Entries.empty()) FRun.Folder = folder;
    FRun.Names += name;
    FRun.Entries.push_back({FRun.Names.size(), readable});
  } catch (...) {
    FRun.Names.resize(namesSize);  // the entry could not be queued: dropped, as in AddEntry
    return;
  }
  if (FRun.Entries.size() == kRunFiles) SubmitRun();
}

void TFileFinder::SubmitRun() {
  if (FRun.Entries.empty()) return;
  WaitForRoom();
  {
    std::unique_lock lock(FQueueLock);
    // Once full, the queue is let run down to half before the search goes on, so that it is
    // woken once for many runs rather than once for each.
    if (QueueFullLocked()) FSpace.wait(lock, [this] { return QueueHalfEmptyLocked(); });
    try {
      FRuns.push_back(std::move(FRun));
    } catch (...) {
      // The run could not be queued: its entries are dropped, as in AddEntry.
    }
  }
  FRun = TReadRun();
  FWork.notify_one();
}

void TFileFinder::ReadJobs() {
  platform::LowerThreadPriority();
  TMP3File track;
  track.CodePage = FTrack.CodePage;  // set before Start, read-only since
  track.V2CodePage = FTrack.V2CodePage;
  std::string path;  // reused from file to file
  std::unique_lock lock(FQueueLock);
  for (;;) {
    FWork.wait(lock, [this] { return FNextRun < FRuns.size() || FWalkEnded; });
    if (FNextRun == FRuns.size()) return;  // the walk has ended and every run is taken
    // The run stays where it is until its lines are appended: a deque keeps its elements in
    // place while others are added at the back or removed at the front.
    TReadRun& run = FRuns[FNextRun++];
    if (QueueHalfEmptyLocked()) FSpace.notify_one();
    lock.unlock();
    ReadRun(run, track, path);
    lock.lock();
    run.Ready = true;
    CommitReadyLocked();
  }
}

void TFileFinder::ReadRun(TReadRun& run, TMP3File& track, std::string& path) {
  std::size_t nameStart = 0;
  for (const TRunEntry& entry : run.Entries) {
    try {
      path.assign(run.Folder).append(run.Names, nameStart, entry.NameEnd - nameStart);
      run.Lines.push_back(LineOf(path, entry.Readable, track));
    } catch (...) {
      // The entry could not be read: it is dropped, as in AddEntry.
    }
    nameStart = entry.NameEnd;
  }
}

void TFileFinder::CommitReadyLocked() {
  std::size_t ready = 0;
  while (ready < FRuns.size() && FRuns[ready].Ready) ++ready;
  if (ready == 0) return;
  {
    std::lock_guard lock(FLock);
    for (std::size_t i = 0; i < ready; ++i) {
      TReadRun& run = FRuns[i];
      for (std::string& line : run.Lines) {
        try {
          AppendLocked(std::move(line), run.Folder);
        } catch (...) {
          // The entry could not be added: it is dropped and LastFolder keeps its value.
        }
      }
    }
    NotifyIfWantedLocked();
  }
  FRuns.erase(FRuns.begin(), FRuns.begin() + static_cast<std::ptrdiff_t>(ready));
  FNextRun -= ready;
  if (QueueHalfEmptyLocked()) FSpace.notify_one();
}

bool TFileFinder::QueueFullLocked() const {
  return FRuns.size() - FNextRun >= FQueueLimit || FRuns.size() >= kReadRunsLimit * FQueueLimit;
}

bool TFileFinder::QueueHalfEmptyLocked() const {
  return FRuns.size() - FNextRun <= FQueueLimit / 2 && FRuns.size() < kReadRunsLimit * FQueueLimit;
}

}  // namespace sorrelwright
