// The list line: a file's path and five descriptive fields joined by the bytes 0x01 to 0x05;
// and "LIST.LIST", the saved list of such lines.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/track.h"

namespace sorrelwright {

struct TListItem {
  std::string FileName;
  std::string Artist;
  std::string Title;
  std::string Album;
  std::string Genre;
  std::string Track;
};

inline constexpr const char* kListFileName = "LIST.LIST";

// The line of a file from a track model that has just loaded `path`.
std::string EncodeListLine(const std::string& path, const TMP3File& track);
// Splits a line; missing separators give empty fields. Tracks 1 to 9 come back as two digits.
void DecodeListLine(std::string_view line, TListItem& item);
TListItem DecodeListLine(std::string_view line);

// Each line followed by CR LF.
std::string JoinListLines(const std::vector<std::string>& lines);
// CR, LF and CR LF each end a line; a zero byte ends the text; empty lines are kept, the final
// break adds none.
std::vector<std::string> SplitListText(std::string_view text);
std::error_code SaveListFile(const std::string& path, const std::vector<std::string>& lines);
std::error_code LoadListFile(const std::string& path, std::vector<std::string>& lines);

}  // namespace sorrelwright
