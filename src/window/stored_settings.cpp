#include "window/stored_settings.h"

#include <QSettings>

#include "library/naming.h"
#include "window/qt_text.h"

namespace sorrelwright {

namespace {

const QString kNamingPattern = QStringLiteral("naming/pattern");
const QString kMoverLayout = QStringLiteral("mover/layout");
const QString kMoverMinimum = QStringLiteral("mover/minimum");
const QString kMoverRoot = QStringLiteral("mover/root");
const QString kSearchFolder = QStringLiteral("search/folder");
const QString kKeepPictures = QStringLiteral("save/keepPictures");
// The layouts by name, so that the file reads plainly.
const QString kGenreLayout = QStringLiteral("genre-artist-album");
const QString kArtistLayout = QStringLiteral("artist-album");

}  // namespace

std::string StoredNamingFormat() {
  const QSettings settings;
  if (!settings.contains(kNamingPattern)) return std::string(kDefaultNamingFormat);
  return ToStdString(settings.value(kNamingPattern).toString());
}

void StoreNamingFormat(const std::string& pattern) {
  QSettings().setValue(kNamingPattern, ToQString(pattern));
}

TMoverSettings StoredMoverSettings() {
  const QSettings settings;
  TMoverSettings mover;
  if (settings.value(kMoverLayout).toString() == kGenreLayout) mover.MoveType = 0;
  bool isNumber = false;
  const int minimum = settings.value(kMoverMinimum).toInt(&isNumber);
  if (isNumber) mover.MinFilesInFolder = minimum;
  mover.Root = settings.value(kMoverRoot).toString();
  return mover;
}

void StoreMoverSettings(const TMoverSettings& mover) {
  QSettings settings;
  settings.setValue(kMoverLayout, mover.MoveType == 0 ? kGenreLayout : kArtistLayout);
  settings.setValue(kMoverMinimum, mover.MinFilesInFolder);
  settings.setValue(kMoverRoot, mover.Root);
}

bool StoredKeepPictures() {
  return QSettings().value(kKeepPictures, false).toBool();
}

void StoreKeepPictures(bool keep) {
  QSettings().setValue(kKeepPictures, keep);
}

QString StoredSearchFolder() {
  return QSettings().value(kSearchFolder).toString();
}

void StoreSearchFolder(const QString& folder) {
  QSettings().setValue(kSearchFolder, folder);
}

}  // namespace sorrelwright
