// TTagPanel: the three groups of the editing panel side by side — the shown file's ID3v1 tag, its
// ID3v2 tag (the one the user edits) and what its file name tells — with the buttons that copy
// into the ID3v2 group, the pop-up menu of all values, and the red marks of a missing artist or
// title. It shows a track the window has loaded and knows nothing of files or the list; its
// controls are its own, and the window reads the boxes through V2Fields.
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "library/best_values.h"
#include "library/save_track.h"
#include "library/track.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace sorrelwright {

class TTagPanel : public QWidget {
  Q_OBJECT

 public:
  // The room the groups and their presence boxes take at the top of the window's panel.
  static constexpr int kWidth = 780;
  static constexpr int kHeight = 190;
  static constexpr const char* kDefaultMessage = "Build this up to be as correct possible";
  static constexpr const char* kFixedMessage = "This file has been fixed up before";

  explicit TTagPanel(QWidget* parent);

  // Fills the three groups and the value menus from a track that has just loaded its file.
  void ShowTrack(const TMP3File& track);
  // The six ID3v2 boxes as they stand: what a save writes and what the new name is built from.
  TSaveFields V2Fields() const;
  // Both the ID3v2 artist and title hold more than blanks: the track may be saved.
  bool HasArtistAndTitle() const;

  // The ID3v2 boxes differ from what ShowTrack put in them: the user typed, copied or picked.
  bool IsEdited() const;

  // One flag for each ID3v2 field, by TFixField.
  using TFieldFlags = std::array<bool, kFixFieldCount>;
  // The ID3v2 texts of a tag as the boxes show them.
  static TSaveFields ShownFields(const TID3v2& tag);
  // Several files stand behind the boxes: each box the user did not change shows their common
  // value, or is empty and reads "<different>" where their values differ. ShowTrack shows one
  // file again.
  void ShowSelection(const TSaveFields& common, const TFieldFlags& differs);
  // The ID3v2 fields the user changed since the panel last showed a file or the differences.
  TFieldFlags EditedFields() const;
  // The copy-all buttons' work, for the window's Alt+, and Alt+. keys.
  void CopyAllFromV1() { btnCopyAllFromV1Click(); }
  void CopyAllFromFile() { btnCopyAllFromFileClick(); }

 signals:
  // A text of the ID3v2 group changed, typed or set; sent before the red marks are renewed.
  void fieldsChanged();

 private:
  void cbInfo_v1Click();
  void cbInfo_fileClick();
  void edArtist_v2Change();
  // A value item of the menu: its value goes to the focused ID3v2 box.
  void menuItemID3v1Click(QAction* item);
  void btn_v1_ArtistClick();
  void btn_v1_TitleClick();
  void btn_v1_AlbumClick();
  void btn_v1_TrackClick();
  void btn_v1_YearClick();
  void btn_v1_GenreClick();
  void btn_file_ArtistClick();
  void btn_file_TitleClick();
  void btn_file_AlbumClick();
  void btn_file_TrackClick();
  void btnCopyAllFromV1Click();
  void btnCopyAllFromFileClick();

  // Each carries its name as object name.
  QGroupBox* gpID1 = nullptr;
  QGroupBox* gpID2 = nullptr;
  QGroupBox* gpIDFile = nullptr;
  QLineEdit* edArtist_v1 = nullptr;
  QLineEdit* edTitle_v1 = nullptr;
  QLineEdit* edAlbum_v1 = nullptr;
  QLineEdit* edTrack_v1 = nullptr;
  QLineEdit* edYear_v1 = nullptr;
  QComboBox* cbGenre_v1 = nullptr;
  QPushButton* btnCopyAllFromV1 = nullptr;
  QToolButton* btn_v1_Artist = nullptr;
  QToolButton* btn_v1_Title = nullptr;
  QToolButton* btn_v1_Album = nullptr;
  QToolButton* btn_v1_Track = nullptr;
  QToolButton* btn_v1_Year = nullptr;
  QToolButton* btn_v1_Genre = nullptr;
  QLineEdit* edArtist_v2 = nullptr;
  QLineEdit* edTitle_v2 = nullptr;
  QLineEdit* edAlbum_v2 = nullptr;
  QLineEdit* edTrack_v2 = nullptr;
  QLineEdit* edYear_v2 = nullptr;
  QComboBox* cbGenre_v2 = nullptr;
  QLabel* lbMessage = nullptr;
  QLineEdit* edArtist_file = nullptr;
  QLineEdit* edTitle_file = nullptr;
  QLineEdit* edAlbum_file = nullptr;
  QLineEdit* edTrack_file = nullptr;
  QLineEdit* edYear_File = nullptr;
  QComboBox* cbGenre_file = nullptr;
  QPushButton* btnCopyAllFromFile = nullptr;
  QToolButton* btn_file_Artist = nullptr;
  QToolButton* btn_file_Title = nullptr;
  QToolButton* btn_file_Album = nullptr;
  QToolButton* btn_file_Track = nullptr;
  QCheckBox* cbInfo_v1 = nullptr;
  QCheckBox* cbInfo_v2 = nullptr;
  QCheckBox* cbInfo_file = nullptr;

  // The value menu of the ID3v2 boxes and its three parent items.
  QMenu* popMenu = nullptr;
  QAction* menuItemID3v1 = nullptr;
  QAction* menuItemID3v2 = nullptr;
  QAction* menuItemFromFile = nullptr;

  QGroupBox* BuildGroupV1();
  QGroupBox* BuildGroupV2();
  QGroupBox* BuildGroupFile();
  void BuildValueMenu();
  void ConnectControls();
  void ChainTabOrder();
  void ShowFixedMessage(bool fixedBefore);
  QLineEdit* V2Box(TFixField field) const;
  void RebuildValueMenu(QAction* parent, const std::vector<std::string>& values);

  TSaveFields FShownFields;
};

}  // namespace sorrelwright
