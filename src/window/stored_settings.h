// What the program remembers between runs, all in one settings file
// (~/.config/Sorrelwright/Sorrelwright.conf): the naming pattern, the mover's layout, minimum and
// root folder, the folder last searched, keeping cover art and the two code pages.
#pragma once

#include <QString>
#include <string>

#include "library/mover.h"
#include "text/code_page.h"

namespace sorrelwright {

struct TMoverSettings {
  TMoveLayout Layout = TMoveSettings().Layout;
  int MinFilesInFolder = 3;
  QString Root;  // empty: none chosen yet
};

// The naming pattern; the default pattern when none was stored.
std::string StoredNamingFormat();
void StoreNamingFormat(const std::string& pattern);

TMoverSettings StoredMoverSettings();
void StoreMoverSettings(const TMoverSettings& settings);

// Whether a save keeps the old tag's pictures; off when nothing was stored.
bool StoredKeepPictures();
void StoreKeepPictures(bool keep);
// Whether a save keeps every other frame of the old tag; off when nothing was stored.
bool StoredKeepFrames();
void StoreKeepFrames(bool keep);

// The folder the last search started from; empty when none was stored.
QString StoredSearchFolder();
void StoreSearchFolder(const QString& folder);

// The code page of ID3v1 texts last chosen; the default one when none was stored.
TCodePage StoredCodePage();
void StoreCodePage(const TCodePage& codePage);
// The same for ID3v2 texts stored as Latin-1; the default (no other code page) when none was
// stored.
TCodePage StoredV2CodePage();
void StoreV2CodePage(const TCodePage& codePage);

}  // namespace sorrelwright
