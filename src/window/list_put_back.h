// The list after an undo or a redo put files back: each file's entry follows the file to where
// it is now and is read again; a file the list did not hold is added at its end.
#pragma once

#include <string>
#include <vector>

#include "library/undo.h"
#include "text/code_page.h"

namespace sorrelwright {

// The lines with the files put back, their tags read in the code pages given.
// A file whose path no list line can hold (a line break, a separator byte) is not listed.
std::vector<std::string> ListWithPutBack(std::vector<std::string> lines,
                                         const std::vector<TPutBack>& putBack,
                                         const TCodePage& codePage, const TCodePage& v2CodePage);

}  // namespace sorrelwright
