// Moving a file to a new path, never replacing a file there, also between file systems.
#pragma once

#include <string>
#include <system_error>

namespace sorrelwright::platform {

// Moves the file `from` to `to`; EEXIST when something already lies at `to`, even in a race.
// Between file systems the file is copied into a temporary name beside `to`, flushed, put in place
// without replacing, given the original's permission bits and modification time, and only then
// the original is removed. On any failure the original stays whole and no temporary file is left.
std::error_code MoveFileNoReplace(const std::string& from, const std::string& to);
// The copying move MoveFileNoReplace falls back to when a rename cannot cross file systems.
std::error_code MoveByCopy(const std::string& from, const std::string& to);

}  // namespace sorrelwright::platform
