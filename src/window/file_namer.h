// The dialog that edits the naming pattern, with a live preview of a sample name.
#pragma once

#include <QDialog>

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

  QLineEdit* edNaming;
  QLabel* lbFileName;
  QPlainTextEdit* Memo1;
  QWidget* Panel1;
  QPushButton* BitBtn2;  // OK
  QPushButton* BitBtn1;  // Cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edNamingChange(const QString& text);
};

// The characters the pattern box swallows when typed: they cannot stand in a file name.
bool IsRefusedNamingCharacter(QChar character);

}  // namespace sorrelwright
