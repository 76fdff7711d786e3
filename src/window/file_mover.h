// The dialog that moves every listed file into a folder tree under a chosen root.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "library/mover.h"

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

  // The selected item of the move type, in the order of kMoveLayouts, and its layout.
  int MoveTypeIndex() const;
  void SetMoveTypeIndex(int index);
  TMoveLayout MoveLayout() const;
  void SetMoveLayout(TMoveLayout layout);

  void edRootPathChange();
  void btnSelectFolderClick();
  void cbConfirmClick();
  void edMinFilesInFolderChange();
  void btnMoveFilesClick();

  QGroupBox* rgMoveType;
  QRadioButton* rbGenreArtistAlbum;
  QRadioButton* rbArtistAlbum;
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
  void CreateMoveTypeItems();
  void PlaceControls();
  void MoveAllFiles();

  TPrompts& FPrompts;
  // The radio items of the move type, one for each entry of kMoveLayouts.
  std::vector<QRadioButton*> FMoveTypeItems;
  QString FLabel2Template = "Minimum of % songs by artist gets own folder";
};

}  // namespace sorrelwright
