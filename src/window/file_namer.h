// The dialog that edits the naming pattern. Its preview shows the name the pattern gives the
// shown file (sample values when no file is shown); a pattern that can make no name is refused
// with the reason, and OK stays disabled until the pattern makes one.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "library/naming.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace sorrelwright {

class TfrmFileNamer : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFileNamer(QWidget* parent = nullptr);

  // The preview names this file from these values; before any call it uses sample values.
  void PreviewFor(const TNamingFields& fields, const std::string& currentPath);
  void SetPattern(const QString& pattern);
  QString Pattern() const;

  // Closes with OK only for a pattern that makes a name.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edNamingChange();
  QString PreviewName(const std::string& pattern) const;

  // Each carries its name as object name.
  QLineEdit* edNaming = nullptr;
  QLabel* lbFileName = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lbProblem = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* BitBtn2 = nullptr;  // OK
  QPushButton* BitBtn1 = nullptr;  // Cancel

  struct TPreviewSource {
    TNamingFields Fields;
    std::string Path;
  };
  std::optional<TPreviewSource> FPreviewSource;
};

// The characters the pattern box refuses when typed: they cannot stand in a file name.
bool IsRefusedNamingCharacter(QChar character);

}  // namespace sorrelwright
