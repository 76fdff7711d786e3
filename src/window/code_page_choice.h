// The code page choices beside Save (kept between runs in the settings): the code page of ID3v1
// texts, with a hint when a file's ID3v1 texts read better in another one, and apart from it the
// code page the ID3v2 tag's Latin-1 texts are read in instead, off unless chosen.
#pragma once

#include <QString>
#include <string>

#include "text/code_page.h"

class QComboBox;
class QLabel;
class QWidget;

namespace sorrelwright {

// The choice of every code page, showing `current`, and the line of the hint.
QComboBox* NewCodePageChoice(QWidget* parent, const TCodePage& current);
QLabel* NewCodePageHint(QWidget* parent);
// The choice for ID3v2 texts: first Latin-1 as the tag's versions prescribe it, then every
// other code page; showing `current`.
QComboBox* NewV2CodePageChoice(QWidget* parent, const TCodePage& current);
// The code page an entry of that choice stands for.
TCodePage V2CodePageOf(const QString& entry);

// "Text may be ..." when the file's ID3v1 texts read better in another code page than
// `current`; else empty.
QString CodePageHint(const std::string& path, const TCodePage& current);

}  // namespace sorrelwright
