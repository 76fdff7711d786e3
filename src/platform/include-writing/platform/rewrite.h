// Rewriting a file whole without ever writing to it: a new file is made beside it from some new
// bytes and a part of the old file's bytes, given the old file's metadata, flushed, and put in
// its place in one atomic step. At every instant, and after a kill, the path holds the complete
// old file or the complete new one; other hard links of the old file keep the old contents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/files.h"

namespace sorrelwright::platform {

enum class TRewriteError {
  FileChanged = 1,  // the old file changed (size or times) while the new one was made
  FileReplaced,     // the path no longer names the file that was read
  TooShort,         // the old file has too few bytes for what the rewrite needs
};

const std::error_category& RewriteCategory();
std::error_code make_error_code(TRewriteError error);

struct TRewritePlan {
  std::string Head;           // the new file's first bytes
  std::int64_t KeepFrom = 0;  // then the old file's bytes from this offset
  std::int64_t KeepTo = 0;    // up to this one
  std::string Tail;           // then these bytes
};

// Decides what the new file holds from the old file (open, locked, and `size` bytes long).
using TRewritePlanner =
    std::function<std::error_code(const TFile& old, std::int64_t size, TRewritePlan& plan)>;
// Looks at the complete new file just before it takes the old one's place; a failure stops the
// rewrite with nothing replaced.
using TBeforePlace = std::function<std::error_code(const TFile& fresh)>;

// Rewrites the file at `path` as `planner` says. A symbolic link is followed: the file it names
// is rewritten and the link stays. The old file is locked (flock) for the whole rewrite, and a
// file held locked elsewhere is refused with EWOULDBLOCK. The new file keeps the permission bits
// (but setuid), the owner and group where the system allows, and the extended attributes
// (ACLs among them). When the old file changes meanwhile, or the path comes to name another
// file, nothing is replaced. `held`, when given, receives the new file still locked, so that
// another rewrite cannot take it before the caller is done with it. `beforePlace`, when given,
// runs on the complete new file just before it is put in place.
// The old file's bytes from `from` to `to` (none when `to` is not past `from`), for a plan;
// FileChanged when the file holds fewer.
std::error_code ReadOldBytes(const TFile& file, std::int64_t from, std::int64_t to,
                             std::string& bytes);

// Writes `bytes` whole to a new file beside `path`, flushes it and gives it the name: at every
// instant the path names the old file or the complete new one. An existing file of that name is
// replaced when `replace`, else EEXIST leaves it as it is.
std::error_code WriteWholeFile(const std::string& path, std::string_view bytes, mode_t mode,
                               bool replace);

std::error_code RewriteFile(const std::string& path, const TRewritePlanner& planner,
                            TFile* held = nullptr, const TBeforePlace& beforePlace = {});

}  // namespace sorrelwright::platform

template <>
struct std::is_error_code_enum<sorrelwright::platform::TRewriteError> : std::true_type {};
