// The naming pattern and the rules for file and folder names.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sorrelwright {

inline constexpr std::string_view kDefaultNamingFormat = "%1 - %3 - %0";

// The four ID3v2 values a pattern can name, as they stand in their boxes (untrimmed).
struct TNamingFields {
  std::string Title;   // %0
  std::string Artist;  // %1
  std::string Album;   // %2
  std::string Track;   // %3, read as a whole number and written with at least two digits
};

// Why a pattern can make no file name, or the empty text when it can: an empty pattern, one
// holding a "/" (which would not make a folder), one of blanks and separators only, one that
// makes a hidden name (a dot first, as a lone extension does). Values cannot be checked here.
std::string NamingPatternProblem(std::string_view pattern);

// The path the pattern names for the file `currentPath`, before any numbering: its folder, the
// pattern filled and cleaned, and ".mp3".
std::string UnnumberedTargetName(std::string_view pattern, const TNamingFields& fields,
                                 const std::string& currentPath);
// The full path the file `currentPath` would get: UnnumberedTargetName, with " (n)" before the
// extension while another file holds the name.
std::string BuildTargetName(std::string_view pattern, const TNamingFields& fields,
                            const std::string& currentPath);
// The same, a name also taken when `planned` says so: the name another file of a plan of many
// is to get before this one.
std::string BuildTargetName(std::string_view pattern, const TNamingFields& fields,
                            const std::string& currentPath,
                            const std::function<bool(const std::string&)>& planned);
// The pattern filled in, before cleaning: %0 title, %1 artist, %2 album, %3 track, in that order.
std::string FillNamingPattern(std::string_view pattern, const TNamingFields& fields);
// The text made fit for a file or folder name.
std::string CleanFileName(std::string_view text, bool stripTrailingDots);
// The sample name the naming dialog shows for a pattern.
std::string PreviewFileName(std::string_view pattern);

}  // namespace sorrelwright
