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
  void SetLines(std::vector<std::string> lines) { FLines = std::move(lines); }
  const std::vector<std::string>& Lines() const { return FLines; }
  // After a run: the lines whose file could not be moved, in the list's order.
  const std::vector<std::string>& NotMoved() const { return FNotMoved; }

  // The selected item of the move type, in the order of kMoveLayouts, and its layout.
  int MoveTypeIndex() const;
  void SetMoveTypeIndex(int index);
  TMoveLayout MoveLayout() const;
  void SetMoveLayout(TMoveLayout layout);
  int MinFilesInFolder() const;
  void SetMinFilesInFolder(int minimum);
  // The root the files go under; the confirmation can be ticked once it is a folder.
  QString RootPath() const;
  void SetRootPath(const QString& root);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void CreateMoveTypeItems();
  void PlaceControls();
  void MoveAllFiles();
  void edRootPathChange();
  void btnSelectFolderClick();
  void cbConfirmClick();
  void edMinFilesInFolderChange();
  void btnMoveFilesClick();

  // Each carries its name as object name.
  QGroupBox* rgMoveType = nullptr;
  QRadioButton* rbGenreArtistAlbum = nullptr;
  QRadioButton* rbArtistAlbum = nullptr;
  QLineEdit* edRootPath = nullptr;
  QPushButton* btnSelectFolder = nullptr;
  QProgressBar* pbMain = nullptr;
  QPushButton* btnMoveFiles = nullptr;
  QCheckBox* cbConfirm = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* gbSettings = nullptr;
  QSpinBox* edMinFilesInFolder = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lbCurrentArtist = nullptr;

  TPrompts& FPrompts;
  // The radio items of the move type, one for each entry of kMoveLayouts.
  std::vector<QRadioButton*> FMoveTypeItems;
  QString FLabel2Template = "Minimum of % songs by artist gets own folder";
  std::vector<std::string> FLines;
  std::vector<std::string> FNotMoved;
};

}  // namespace sorrelwright
