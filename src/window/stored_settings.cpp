/*
 * Keeps the user's choices between runs as single values in one QSettings store. Each function
 * opens its own QSettings object and drops it on return, which writes out what was changed, so no
 * copy of a value is held here that could grow stale. A value that is missing or cannot be used is
 * replaced by a default while reading.
 */
#include "stored_settings.h"

#include <QSettings>

#include "code_page_choice.h"
#include "library/move_layout.h"
#include "library/naming.h"
#include "qt_text.h"

namespace sorrelwright {

namespace {

// The keys are the format of users' existing settings files: a renamed key leaves the old value
// unread and brings back the default.
const QString kNamingPattern = QStringLiteral("naming/pattern");
const QString kMoverLayout = QStringLiteral("mover/layout");
const QString kMoverMinimum = QStringLiteral("mover/minimum");
const QString kMoverRoot = QStringLiteral("mover/root");
const QString kSearchFolder = QStringLiteral("search/folder");
const QString kKeepPictures = QStringLiteral("save/keepPictures");
const QString kKeepFrames = QStringLiteral("save/keepFrames");
const QString kCodePage = QStringLiteral("codePage");
const QString kV2CodePage = QStringLiteral("v2CodePage");

// The one settings file, whatever the running program's own name (the tests' included).
QSettings Settings() {
  // QSettings can be neither copied nor moved; the returned temporary is built directly in the
  // caller's object.
  return QSettings(QStringLiteral("Sorrelwright"), QStringLiteral("Sorrelwright"));
}

}  // namespace

// A pattern for which NamingPatternProblem has something to say is passed over for the default,
// but stays in the settings file.
std::string StoredNamingFormat() {
  const QSettings settings = Settings();
  std::string stored = ToStdString(settings.value(kNamingPattern).toString());
  // A pattern stored before such patterns were refused would hide or misname files.
  if (!settings.contains(kNamingPattern) || !NamingPatternProblem(stored).empty())
    return std::string(kDefaultNamingFormat);
  return stored;
}

void StoreNamingFormat(const std::string& pattern) {
  Settings().setValue(kNamingPattern, ToQString(pattern));
}

TMoverSettings StoredMoverSettings() {
  const QSettings settings = Settings();
  TMoverSettings mover;
  // The layouts are stored by name, so that the file reads plainly.
  if (const auto layout = MoveLayoutOfKey(ToStdString(settings.value(kMoverLayout).toString())))
    mover.Layout = *layout;
  bool isNumber = false;
  // A missing or non-numeric value leaves isNumber false, and the default of TMoverSettings stands
  // instead of the 0 that toInt() returns.
  const int minimum = settings.value(kMoverMinimum).toInt(&isNumber);
  if (isNumber) mover.MinFilesInFolder = minimum;
  mover.Root = settings.value(kMoverRoot).toString();
  return mover;
}

void StoreMoverSettings(const TMoverSettings& mover) {
  QSettings settings = Settings();
  // StoredMoverSettings looks this key up with MoveLayoutOfKey, so both must use the same names.
  settings.setValue(kMoverLayout, ToQString(MoveLayoutName(mover.Layout).Key));
  settings.setValue(kMoverMinimum, mover.MinFilesInFolder);
  settings.setValue(kMoverRoot, mover.Root);
}

bool StoredKeepPictures() {
  return Settings().value(kKeepPictures, false).toBool();
}

void StoreKeepPictures(bool keep) {
  Settings().setValue(kKeepPictures, keep);
}

bool StoredKeepFrames() {
  return Settings().value(kKeepFrames, false).toBool();
}

void StoreKeepFrames(bool keep) {
  Settings().setValue(kKeepFrames, keep);
}

QString StoredSearchFolder() {
  return Settings().value(kSearchFolder).toString();
}

void StoreSearchFolder(const QString& folder) {
  Settings().setValue(kSearchFolder, folder);
}

TCodePage StoredCodePage() {
  return TCodePage::Find(ToStdString(Settings().value(kCodePage).toString())).value_or(TCodePage());
}

void StoreCodePage(const TCodePage& codePage) {
  Settings().setValue(kCodePage, QString::fromLatin1(codePage.Name()));
}

TCodePage StoredV2CodePage() {
  return V2CodePageOf(Settings().value(kV2CodePage).toString());
}

void StoreV2CodePage(const TCodePage& codePage) {
  // The default is stored as an empty text, not by its name as in StoreCodePage.
  Settings().setValue(kV2CodePage,
                      codePage.IsDefault() ? QString() : QString::fromLatin1(codePage.Name()));
}

}  // namespace sorrelwright
