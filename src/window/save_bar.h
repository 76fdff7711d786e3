// TSaveBar: the controls under the tag panel — "Rename File to" with the new file name, which
// looks and acts like a link to the naming dialog, Save and Skip, the two code page choices,
// keeping cover art, and the line of what a save would drop. The bar keeps its controls to
// itself: it tells the window what the user asked for (the intent signals) and shows what the
// window gives it.
#pragma once

#include <QWidget>
#include <string>

#include "text/code_page.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace sorrelwright {

class TSaveBar : public QWidget {
  Q_OBJECT

 public:
  TSaveBar(QWidget* parent, const TCodePage& codePage, const TCodePage& v2CodePage);

  // What saving the file at `path` would drop, the whole list in the line's tooltip; shown again
  // for the same file when "Keep cover art" or "Keep other frames" changes.
  void ShowSaveDrops(const std::string& path);
  void ShowNewFileName(const QString& name);
  void ShowCodePageHint(const QString& hint);
  // Save and Skip act on a shown file only; Save also needs an artist and a title.
  void EnableCommands(bool save, bool skip);

  bool RenameChecked() const;
  bool KeepPicturesChecked() const;
  bool KeepFramesChecked() const;
  TCodePage ChosenCodePage() const;
  TCodePage ChosenV2CodePage() const;

 signals:
  void saveRequested();
  void skipRequested();
  // A left click on the new file name, or Enter on it: the naming dialog.
  void namingRequested();
  // Either code page choice changed.
  void codePagesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowNameAsLink(bool underMouse);

  QFrame* Bevel1 = nullptr;
  QCheckBox* cbRenameFile = nullptr;
  QLabel* lbNewFileName = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnSkip = nullptr;
  QComboBox* cbCodePage = nullptr;
  QComboBox* cbV2CodePage = nullptr;
  QLabel* lbCodePageHint = nullptr;
  QCheckBox* cbKeepPictures = nullptr;
  QCheckBox* cbKeepFrames = nullptr;
  QLabel* lbSaveDrops = nullptr;
  std::string FDropsPath;
};

}  // namespace sorrelwright
