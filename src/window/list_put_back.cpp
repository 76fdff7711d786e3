/*
 * Updates list lines by path: a map from file name to row finds each file's old entry, which is
 * overwritten in place so that the other rows keep their positions.
 */
#include "list_put_back.h"

#include <unordered_map>

#include "library/list_line.h"
#include "library/track.h"

namespace sorrelwright {

std::vector<std::string> ListWithPutBack(std::vector<std::string> lines,
                                         const std::vector<TPutBack>& putBack,
                                         const TCodePage& codePage, const TCodePage& v2CodePage) {
  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    // When a path is listed twice, emplace keeps its first row.
    rowOf.emplace(std::string(SplitListLine(lines[row]).FileName), row);
  }
  TMP3File track;
  track.CodePage = codePage;
  track.V2CodePage = v2CodePage;
  for (const TPutBack& file : putBack) {
    if (!PathFitsListLine(file.To)) continue;
    auto found = rowOf.find(file.From);
    if (found == rowOf.end()) found = rowOf.find(file.To);  // listed at its place already
    std::size_t row = lines.size();
    if (found == rowOf.end()) {
      lines.emplace_back();
    } else {
      row = found->second;
      // The row is indexed anew under file.To, so a later item that moves the same file on from
      // there still finds it.
      rowOf.erase(found);
    }
    rowOf[file.To] = row;
    track.LoadListFields(file.To);
    lines[row] = EncodeListLine(file.To, track);
  }
  return lines;
}

}  // namespace sorrelwright
