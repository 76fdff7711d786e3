#include "stored_settings.h"

#include <QSettings>

#include "library/move_layout.h"
#include "library/naming.h"
#include "qt_text.h"

namespace sorrelwright {

namespace {

const QString kNamingPattern = QStringLiteral("naming/pattern");
const QString kMoverLayout = QStringLiteral("mover/layout");
const QString kMoverMinimum = QStringLiteral("mover/minimum");
const QString kMoverRoot = QStringLiteral("mover/root");
const QString kSearchFolder = QStringLiteral("search/folder");
const QString kKeepPictures = QStringLiteral("save/keepPictures");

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
  // The layouts are stored by name, so that the file reads plainly.
  if (const auto layout = MoveLayoutOfKey(ToStdString(settings.value(kMoverLayout).toString())))
    mover.Layout = *layout;
  bool isNumber = false;
  const int minimum = settings.value(kMoverMinimum).toInt(&isNumber);
  if (isNumber) mover.MinFilesInFolder = minimum;
  mover.Root = settings.value(kMoverRoot).toString();
  return mover;
}

void StoreMoverSettings(const TMoverSettings& mover) {
  QSettings settings;
  settings.setValue(kMoverLayout, ToQString(MoveLayoutName(mover.Layout).Key));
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
