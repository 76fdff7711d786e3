/*
 * Builds the two code page combo boxes and the hint label, and turns entries back into code pages.
 * Apart from one extra entry, the boxes list the names TCodePage gives, so a choice is found again
 * by its text alone. That extra entry, first in the ID3v2 box, corresponds to the default
 * TCodePage in both directions.
 */
#include "code_page_choice.h"

#include <QComboBox>
#include <QLabel>
#include <optional>

#include "tags/id3v1.h"

namespace sorrelwright {

namespace {

// The first entry of the ID3v2 choice: no code page of its own.
const QString kV2Standard = QStringLiteral("Latin-1 (ID3v2)");

QFont HintFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(9);
  return font;
}

}  // namespace

QComboBox* NewCodePageChoice(QWidget* parent, const TCodePage& current) {
  auto* choice = new QComboBox(parent);
  choice->setObjectName(QStringLiteral("cbCodePage"));
  choice->setFont(HintFont());
  choice->setToolTip(QStringLiteral("Code page of ID3 version 1 texts"));
  for (const std::string& name : TCodePage::Names()) choice->addItem(QString::fromStdString(name));
  choice->setCurrentText(QString::fromLatin1(current.Name()));
  return choice;
}

QComboBox* NewV2CodePageChoice(QWidget* parent, const TCodePage& current) {
  auto* choice = new QComboBox(parent);
  choice->setObjectName(QStringLiteral("cbV2CodePage"));
  choice->setFont(HintFont());
  choice->setToolTip(QStringLiteral("Code page of ID3 version 2 texts stored as Latin-1"));
  choice->addItem(kV2Standard);
  for (const std::string& name : TCodePage::Names()) {
    // Windows-1252 is left out because its TCodePage already stands for the first entry. The name
    // comes from Names(), so Find has a result to dereference.
    if (!TCodePage::Find(name)->IsDefault()) choice->addItem(QString::fromStdString(name));
  }
  choice->setCurrentText(current.IsDefault() ? kV2Standard : QString::fromLatin1(current.Name()));
  return choice;
}

TCodePage V2CodePageOf(const QString& entry) {
  const std::optional<TCodePage> codePage = TCodePage::Find(entry.toStdString());
  // The default TCodePage means "no other code page chosen" here; an entry that Find does not know
  // is read the same way.
  return entry == kV2Standard || !codePage ? TCodePage() : *codePage;
}

QLabel* NewCodePageHint(QWidget* parent) {
  auto* hint = new QLabel(parent);
  hint->setObjectName(QStringLiteral("lbCodePageHint"));
  hint->setFont(HintFont());
  return hint;
}

QString CodePageHint(const std::string& path, const TCodePage& current) {
  TID3v1::TTrailer trailer{};
  std::optional<TCodePage> suggestion;
  // If no trailer can be read, the suggestion stays empty and so does the hint.
  if (ReadTrailer(path, trailer)) suggestion = SuggestTrailerCodePage(trailer, current);
  return suggestion ? QStringLiteral("Text may be %1").arg(QString::fromLatin1(suggestion->Name()))
                    : QString();
}

}  // namespace sorrelwright
