// Reading the files of list lines again, as when the code page of their tags' texts changes.
#pragma once

#include <string>
#include <vector>

#include "text/code_page.h"

namespace sorrelwright {

// Builds each line again from its file, its tags read in `codePage`. A line whose file is gone
// (or that names none) stays as it is.
void RereadListLines(std::vector<std::string>& lines, const TCodePage& codePage);

}  // namespace sorrelwright
