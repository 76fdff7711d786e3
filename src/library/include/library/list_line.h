// The list line: a file's path and five descriptive fields joined by the bytes 0x01 to 0x05;
// and "LIST.LIST", the saved list of such lines.
#pragma once

#include <array>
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
// The six fields of a line as they stand in it, without copies; Track is the text as stored.
struct TListLineFields {
  std::string_view FileName;
  std::string_view Artist;
  std::string_view Title;
  std::string_view Album;
  std::string_view Genre;
  std::string_view Track;
};

// Splits a line; a missing separator gives an empty field and leaves the rest to the next one.
TListLineFields SplitListLine(std::string_view line);

// The track as a decoded line holds it: 1 to 9 as two digits, written into `digits`; any other
// text as stored.
std::string_view DecodedTrack(std::string_view stored, std::array<char, 2>& digits);

// Splits a line; missing separators give empty fields. Tracks 1 to 9 come back as two digits.
void DecodeListLine(std::string_view line, TListItem& item);
TListItem DecodeListLine(std::string_view line);

// False for a line holding a CR or LF (a file name may): a text of lines cannot hold it as one
// line, and read back its pieces would name other files.
bool FitsOneTextLine(std::string_view line);
// True for a line with the separators 0x01 to 0x05 each once and in order, or with none of them
// (a path alone). The fields between them never hold one, so a line that fails holds a path
// with a separator byte: split, it would name another file.
bool SeparatorsInPlace(std::string_view line);
// A line that may go into a text of lines or LIST.LIST: it fits one text line and its
// separators are in place.
bool IsWritableListLine(std::string_view line);
// False for a path holding a separator byte, CR or LF: no line of it can be written out.
bool PathFitsListLine(std::string_view path);
// Each writable line, followed by CR LF; the others are left out.
std::string JoinListLines(const std::vector<std::string>& lines);
// CR, LF and CR LF each end a line; a zero byte ends the text; empty lines are kept, the final
// break adds none.
std::vector<std::string> SplitListText(std::string_view text);
std::error_code SaveListFile(const std::string& path, const std::vector<std::string>& lines);
std::error_code LoadListFile(const std::string& path, std::vector<std::string>& lines);
// Deletes the saved list, once its files have moved and its lines name them no more.
std::error_code RemoveListFile(const std::string& path);

}  // namespace sorrelwright
