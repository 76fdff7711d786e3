// Reading the files of list lines again, as when the code page of their tags' texts changes.
#pragma once

#include <string>
#include <vector>

#include "text/code_page.h"

namespace sorrelwright {

// Builds each line again from its file, its ID3v1 texts read in `codePage` and its ID3v2 texts
// stored as single bytes in `v2CodePage` (see TMP3File). A line whose file is gone (or that
// names none) stays as it is.
void RereadListLines(std::vector<std::string>& lines, const TCodePage& codePage,
                     const TCodePage& v2CodePage = {});

}  // namespace sorrelwright
