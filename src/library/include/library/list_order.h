// The order of the file list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright {

// Orders two list lines by artist, album, track and title, each compared byte by byte as it
// stands (untrimmed, case-sensitive, a prefix first). Negative, 0 or positive.
int CompareListLines(std::string_view first, std::string_view second);
// Sorts the lines in the order of CompareListLines, decoding each line only once. Lines that
// compare equal keep their relative order.
void SortListLines(std::vector<std::string>& lines);

}  // namespace sorrelwright
