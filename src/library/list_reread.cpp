/*
 * Rebuilds list lines in place from the tags of the files they name, with one track model reused
 * for all of them.
 */
#include "library/list_reread.h"

#include "library/list_line.h"
#include "library/track.h"
#include "platform/files.h"

namespace sorrelwright {

void RereadListLines(std::vector<std::string>& lines, const TCodePage& codePage,
                     const TCodePage& v2CodePage) {
  TMP3File track;
  track.CodePage = codePage;
  track.V2CodePage = v2CodePage;
  for (std::string& line : lines) {
    // A copy of its own, as the field views the line replaced below.
    const std::string path(SplitListLine(line).FileName);
    if (path.empty() || !platform::FileExists(path)) continue;
    track.LoadListFields(path);
    line = EncodeListLine(path, track);
  }
}

}  // namespace sorrelwright
