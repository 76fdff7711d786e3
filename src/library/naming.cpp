/*
 * Turns a naming pattern and a track's fields into a path for its MP3 file. The pattern is filled
 * first, then cleaned of characters unfit for a file name, then joined to the folder of the
 * current path and the extension. Numbers are added last, and only when that name is taken. The
 * functions rename nothing: they return strings, and the disk is asked only whether a candidate
 * exists.
 */
#include "library/naming.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/files.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

constexpr std::string_view kExtension = ".mp3";
constexpr std::array<std::string_view, 4> kPlaceholders = {"%0", "%1", "%2", "%3"};

// The track box read as a whole number (0 when it is none); one digit gets a leading zero.
std::string TwoDigitTrack(std::string_view trackText) {
  // "7" gives "07", "12" stays, and text that is no number gives "00".
  std::string track = std::to_string(StrToIntDef(trackText, 0));
  if (track.size() == 1) track.insert(0, 1, '0');
  return track;
}

}  // namespace

std::string FillNamingPattern(std::string_view pattern, const TNamingFields& fields) {
  // Each step works on the result of the one before, so a placeholder inside an inserted value
  // is replaced by a later step.
  std::string name = ReplaceAll(pattern, "%0", fields.Title);
  name = ReplaceAll(name, "%1", fields.Artist);
  name = ReplaceAll(name, "%2", fields.Album);
  return ReplaceAll(name, "%3", TwoDigitTrack(fields.Track));
}

std::string CleanFileName(std::string_view text, bool stripTrailingDots) {
  std::string name(text);
  // Separators become blanks so that the words around them stay apart, while the second group
  // vanishes: "AC/DC?" ends as "AC DC". Trimming comes last because these steps can leave blanks
  // at the ends.
  for (std::string_view blanked : {"/", "\\", ":", "*"}) name = ReplaceAll(name, blanked, " ");
  for (std::string_view dropped : {"?", "\"", "<", ">", "|"}) name = ReplaceAll(name, dropped, "");
  if (stripTrailingDots) {
    while (!name.empty() && name.back() == '.') name.pop_back();
  }
  return Trim(name);
}

std::string NamingPatternProblem(std::string_view pattern) {
  if (Trim(pattern).empty())
    return "The pattern is empty: every file would be named \".mp3\", a hidden name.";
  // Tested on the raw pattern, since CleanFileName would turn the slash into a blank.
  if (pattern.find('/') != std::string_view::npos)
    return "A \"/\" cannot stand in a file name (it would not make a folder).";
  const bool hasPlaceholder = std::any_of(
      kPlaceholders.begin(), kPlaceholders.end(),
      [&](std::string_view placeholder) { return pattern.find(placeholder) != pattern.npos; });
  // The pattern's own text as the name would carry it, without its placeholders.
  std::string literal(pattern);
  for (std::string_view placeholder : kPlaceholders) literal = ReplaceAll(literal, placeholder, "");
  literal = CleanFileName(literal, false);
  // Bytes from 0x80 up count as letters, so a pattern in a non-Latin UTF-8 script passes. The cast
  // is needed because isalnum is undefined for negative values.
  const bool hasWord = std::any_of(literal.begin(), literal.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  if (!hasPlaceholder && !hasWord)
    return "The pattern makes no name: it holds no placeholder and no letter or digit.";
  // Cleaning first also finds a dot behind dropped characters: "?.x" becomes ".x".
  if (const std::string name = CleanFileName(pattern, false); !name.empty() && name.front() == '.')
    return "A name that begins with a dot is hidden: begin the pattern otherwise.";
  return {};
}

std::string UnnumberedTargetName(std::string_view pattern, const TNamingFields& fields,
                                 const std::string& currentPath) {
  return platform::FolderPart(currentPath) +
         CleanFileName(FillNamingPattern(pattern, fields), false) + std::string(kExtension);
}

std::string BuildTargetName(std::string_view pattern, const TNamingFields& fields,
                            const std::string& currentPath) {
  return BuildTargetName(pattern, fields, currentPath, nullptr);
}

std::string BuildTargetName(std::string_view pattern, const TNamingFields& fields,
                            const std::string& currentPath,
                            const std::function<bool(const std::string&)>& planned) {
  std::string candidate = UnnumberedTargetName(pattern, fields, currentPath);
  // The candidate always ends in kExtension, so the subtraction cannot wrap.
  const std::string stem = candidate.substr(0, candidate.size() - kExtension.size());
  // Must precede the search: the file itself would make its own name count as taken.
  if (candidate == currentPath) return candidate;
  const auto taken = [&](const std::string& path) {
    // An answer holds only for the moment, so RenameTo asks again when the name has been taken
    // meanwhile. An empty `planned` is skipped.
    return platform::FileExists(path) || (planned && planned(path));
  };
  // Stops at the first free number, or at the one the current file already carries.
  for (long n = 1; taken(candidate); ++n) {
    // Built from the stem each time, so numbers do not pile up: "a (1).mp3" is followed by "a
    // (2).mp3".
    candidate = stem + " (" + std::to_string(n) + ")" + std::string(kExtension);
    if (candidate == currentPath) break;
  }
  return candidate;
}

// Sample words stand in for the fields, without cleaning: "%3 - %1" shows "01 - Artist.mp3".
std::string PreviewFileName(std::string_view pattern) {
  std::string preview = std::string(pattern) + std::string(kExtension);
  preview = ReplaceAll(preview, "%0", "Title");
  preview = ReplaceAll(preview, "%1", "Artist");
  preview = ReplaceAll(preview, "%2", "Album");
  return ReplaceAll(preview, "%3", "01");
}

}  // namespace sorrelwright
