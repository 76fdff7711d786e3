// What the program remembers between runs, in the user's settings file (QSettings, under the
// application's organisation and name): the naming pattern, the mover's layout, minimum and
// root folder, and the folder last searched.
#pragma once

#include <QString>
#include <string>

#include "library/mover.h"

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

// The folder the last search started from; empty when none was stored.
QString StoredSearchFolder();
void StoreSearchFolder(const QString& folder);

}  // namespace sorrelwright
