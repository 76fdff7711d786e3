// The code page choice beside Save: the code page the tags' single-byte texts are read in, kept
// between runs, and a hint when a file's ID3v1 texts read better in another one.
#pragma once

#include <QString>
#include <string>

#include "text/code_page.h"

class QComboBox;
class QLabel;
class QWidget;

namespace sorrelwright {

// The code page of the last choice; the default one when none was stored.
TCodePage StoredCodePage();
void StoreCodePage(const TCodePage& codePage);

// The choice of every code page, showing `current`, and the line of the hint.
QComboBox* NewCodePageChoice(QWidget* parent, const TCodePage& current);
QLabel* NewCodePageHint(QWidget* parent);

// "Text may be ..." when the file's ID3v1 texts read better in another code page than
// `current`; else empty.
QString CodePageHint(const std::string& path, const TCodePage& current);

}  // namespace sorrelwright
