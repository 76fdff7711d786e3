// TSaveBar: the controls under the tag panel — "Rename File to" with the new file name, which
// looks and acts like a link to the naming dialog, Save and Skip, the two code page choices,
// keeping cover art, and the line of what a save would drop. The window acts on them; the bar
// places them along its width and shows what the window gives it.
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace sorrelwright {

class TCodePage;

class TSaveBar : public QWidget {
  Q_OBJECT

 public:
  TSaveBar(QWidget* parent, const TCodePage& codePage, const TCodePage& v2CodePage);

  // What saving the file at `path` would drop, the whole list in the line's tooltip; shown again
  // for the same file when "Keep cover art" changes.
  void ShowSaveDrops(const std::string& path);

  void lbNewFileNameMouseEnter();
  void lbNewFileNameMouseLeave();

  // Each carries its name as object name.
  QFrame* Bevel1 = nullptr;
  QCheckBox* cbRenameFile = nullptr;
  QLabel* lbNewFileName = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnSkip = nullptr;
  QComboBox* cbCodePage = nullptr;
  QComboBox* cbV2CodePage = nullptr;
  QLabel* lbCodePageHint = nullptr;
  QCheckBox* cbKeepPictures = nullptr;
  QLabel* lbSaveDrops = nullptr;

 signals:
  // A left click on the new file name.
  void NewFileNameClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::string FDropsPath;
};

}  // namespace sorrelwright
