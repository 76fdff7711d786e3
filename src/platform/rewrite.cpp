#include "platform/rewrite.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/new_file.h"
#include "platform/paths.h"

namespace sorrelwright::platform {

namespace {

class TRewriteCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "rewrite"; }
  std::string message(int value) const override {
    switch (static_cast<TRewriteError>(value)) {
      case TRewriteError::FileChanged:
        return "the file changed while it was being saved";
      case TRewriteError::FileReplaced:
        return "another program moved or replaced the file while it was being saved";
      case TRewriteError::TooShort:
        return "the file is too short to hold a tag";
    }
    return "unknown rewrite error";
  }
};

bool SameFile(const TFileStatus& a, const TFileStatus& b) {
  return a.Device == b.Device && a.Inode == b.Inode;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Size, modification and change time: what any write to the file, or change of its metadata,
// moves.
bool SameState(const TFileStatus& a, const TFileStatus& b) {
  return a.Size == b.Size && SameTime(a.Modified, b.Modified) && SameTime(a.Changed, b.Changed);
}

// The old file is as it was when the rewrite began, and the path still names it.
std::error_code CheckUnchanged(const TFile& old, const TFileStatus& before,
                               const std::string& path) {
  TFileStatus now;
  if (auto error = StatusOf(old, now)) return error;
  if (!SameState(before, now)) return TRewriteError::FileChanged;
  const auto error = StatusOf(path, now);
  if (error == std::errc::no_such_file_or_directory) return TRewriteError::FileReplaced;
  if (error) return error;
  if (!SameFile(before, now)) return TRewriteError::FileReplaced;
  return {};
}

// Makes the new file in the folder of `path` and puts it in place; the old file is open and
// locked.
std::error_code Rebuild(const std::string& path, const TFile& old, const TFileStatus& before,
                        const TRewritePlanner& planner, TFile* held,
                        const TBeforePlace& beforePlace) {
  TRewritePlan plan;
  if (auto error = planner(old, before.Size, plan)) return error;
  TNewFile fresh;
  if (auto error = fresh.Create(FolderPart(path), S_IRUSR | S_IWUSR)) return error;
  if (auto error = LockExclusive(fresh.File())) return error;
  if (auto error = fresh.KeepMetadataOf(old, before)) return error;
  if (auto error = WriteAll(fresh.File(), plan.Head.data(), plan.Head.size())) return error;
  if (auto error = CopyData(old, plan.KeepFrom, plan.KeepTo - plan.KeepFrom, fresh.File())) {
    // A file cut short meanwhile reads short: say what happened rather than how it showed.
    TFileStatus now;
    if (!StatusOf(old, now) && !SameState(before, now)) return TRewriteError::FileChanged;
    return error;
  }
  if (auto error = WriteAll(fresh.File(), plan.Tail.data(), plan.Tail.size())) return error;
  if (beforePlace) {
    if (auto error = beforePlace(fresh.File())) return error;
  }
  // Nothing can replace a file only if it is unchanged: the last look is as late as can be, and
  // a write that falls between it and the rename is lost with the old file.
  if (auto error = fresh.ReplaceAt(path, [&] { return CheckUnchanged(old, before, path); })) {
    return error;
  }
  if (held != nullptr) *held = fresh.TakeFile();
  return {};
}

}  // namespace

const std::error_category& RewriteCategory() {
  static const TRewriteCategory category;
  return category;
}

std::error_code make_error_code(TRewriteError error) {
  return {static_cast<int>(error), RewriteCategory()};
}

std::error_code ReadOldBytes(const TFile& file, std::int64_t from, std::int64_t to,
                             std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)), '\0');
  std::size_t got = 0;
  if (auto error = ReadAt(file, from, bytes.data(), bytes.size(), got)) return error;
  return got == bytes.size() ? std::error_code() : TRewriteError::FileChanged;
}

std::error_code WriteWholeFile(const std::string& path, std::string_view bytes, mode_t mode,
                               bool replace) {
  TNewFile file;
  if (auto error = file.Create(FolderPart(path), mode)) return error;
  if (auto error = WriteAll(file.File(), bytes.data(), bytes.size())) return error;
  return replace ? file.ReplaceAt(path) : file.LinkNoReplace(path);
}

std::error_code RewriteFile(const std::string& path, const TRewritePlanner& planner, TFile* held,
                            const TBeforePlace& beforePlace) {
  std::string file;
  if (auto error = ResolveLinks(path, file)) return error;
  TFileStatus atPath;
  if (auto error = StatusOf(file, atPath)) return error;
  if (S_ISDIR(atPath.Mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(atPath.Mode)) return std::make_error_code(std::errc::invalid_argument);
  TFile old;
  if (auto error = OpenExclusive(file, old)) return error;
  TFileStatus before;
  if (auto error = StatusOf(old, before)) return error;
  // Another rewrite may have put a new file at the path between the look and the lock.
  if (!SameFile(before, atPath)) return TRewriteError::FileReplaced;
  return Rebuild(file, old, before, planner, held, beforePlace);
}

}  // namespace sorrelwright::platform
