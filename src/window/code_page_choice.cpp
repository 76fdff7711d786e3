#include "window/code_page_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <memory>
#include <optional>

#include "tags/id3v1.h"

namespace sorrelwright {

namespace {

constexpr const char* kCodePageKey = "codePage";

// The program's settings file (~/.config/Sorrelwright/Sorrelwright.conf).
std::unique_ptr<QSettings> Settings() {
  return std::make_unique<QSettings>(QStringLiteral("Sorrelwright"),
                                     QStringLiteral("Sorrelwright"));
}

QFont HintFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(9);
  return font;
}

}  // namespace

TCodePage StoredCodePage() {
  const std::optional<TCodePage> saved =
      TCodePage::Find(Settings()->value(kCodePageKey).toString().toStdString());
  return saved ? *saved : TCodePage();
}

void StoreCodePage(const TCodePage& codePage) {
  Settings()->setValue(kCodePageKey, QString::fromLatin1(codePage.Name()));
}

QComboBox* NewCodePageChoice(QWidget* parent, const TCodePage& current) {
  auto* choice = new QComboBox(parent);
  choice->setObjectName(QStringLiteral("cbCodePage"));
  choice->setFont(HintFont());
  choice->setToolTip(QStringLiteral("Code page of ID3 version 1 texts"));
  for (const std::string& name : TCodePage::Names()) choice->addItem(QString::fromStdString(name));
  choice->setCurrentText(QString::fromLatin1(current.Name()));
  return choice;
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
  if (ReadTrailer(path, trailer)) suggestion = SuggestTrailerCodePage(trailer, current);
  return suggestion ? QStringLiteral("Text may be %1").arg(QString::fromLatin1(suggestion->Name()))
                    : QString();
}

}  // namespace sorrelwright
