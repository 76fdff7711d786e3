// The dialog that moves every listed file into a folder tree under a chosen root.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sorrelwright {

class TPrompts;

class TfrmFileMover : public QDialog {
  Q_OBJECT

 public:
  TfrmFileMover(TPrompts& prompts, QWidget* parent = nullptr);

  // The list lines to move, in the list's order; consumed by a run.
  std::vector<std::string> FLines;

  // The selected item of the move type: 0 genre/artist/album, 1 artist/album.
  int MoveTypeIndex() const;
  void SetMoveTypeIndex(int index);

  void edRootPathChange();
  void btnSelectFolderClick();
  void cbConfirmClick();
  void edMinFilesInFolderChange();
  void btnMoveFilesClick();

  QGroupBox* rgMoveType;
  QRadioButton* rbGenreArtistAlbum;  // item 0
  QRadioButton* rbArtistAlbum;       // item 1
  QLineEdit* edRootPath;
  QPushButton* btnSelectFolder;
  QProgressBar* pbMain;
  QPushButton* btnMoveFiles;
  QCheckBox* cbConfirm;
  QLabel* Label1;
  QGroupBox* gbSettings;
  QSpinBox* edMinFilesInFolder;
  QLabel* Label2;
  QLabel* lbCurrentArtist;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void PlaceControls();
  void MoveAllFiles();

  TPrompts& FPrompts;
  QString FLabel2Template = "Minimum of % songs by artist gets own folder";
};

}  // namespace sorrelwright
