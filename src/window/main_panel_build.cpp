// TfrmMain: the controls of the editing panel, placed as on the original form.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "window/main_window.h"

namespace sorrelwright {

namespace {

// The rows of the fields; the boxes sit 3 pixels above the row, and each caption is centred on
// its box so that both texts share a line.
constexpr int kRows[] = {20, 43, 66, 89, 112, 134};
// The first five rows are 23 apart, so boxes of 21 leave a gap of 2: the first covers 17 to 38 and
// the second starts at 40.
constexpr int kBoxHeight = 21;
// The left edge of the boxes of the two tag groups: the widest caption ("Album :") fits between
// the group's frame and the box.
constexpr int kTagBoxLeft = 44;
// Larger than in the tag groups because this group has its copy buttons on the left, at x 3 to 15,
// ahead of the captions that start at 16.
constexpr int kFileBoxLeft = 56;
constexpr int kCaptionGap = 2;
constexpr int kGroupTop = 10;
// With the top at 10 the groups end at 181, which keeps them clear of the footer line at 190.
constexpr int kGroupHeight = 171;
// The box top of the last row, 134 - 3; it has to move with the last entry of kRows.
constexpr int kComboTop = 131;
constexpr int kComboWidth = 145;
constexpr int kShortBoxWidth = 75;
// Indexed by the same row numbers as kRows, so both arrays need the same order and length.
const char* const kFieldCaptions[] = {
    "Artist :", "Title :", "Album :", "Track :", "Year :", "Genre :"};
const QString kCopyFieldHint = QStringLiteral("Copy field to ID3 version 2");
const QString kCopyAllHint = QStringLiteral("Copy to ID3 version 2");

QFont SmallFont() {
  QFont font(QStringLiteral("Arial"));
  // A pixel size, not a point size, because the text has to fit controls of fixed pixel size such
  // as the 12 pixel wide copy buttons.
  font.setPixelSize(9);
  return font;
}

// These are suggestions only, as the combo boxes are editable and take other text too.
QStringList GenreSuggestions(bool withFolk) {
  QStringList names = {"Alternative", "Blues", "Classic Rock", "Country", "Dance",
                       "Death Metal", "Disco", "Funk",         "Grunge",  "Hip-Hop",
                       "Industrial",  "Jazz",  "Metal",        "New Age", "Pop",
                       "Punk",        "R&B",   "Rap",          "Reggae",  "Rock",
                       "Soundtrack",  "Techno"};
  if (withFolk) names << QStringLiteral("Folk");
  // Sorted after the optional entry is appended, so "Folk" lands between "Disco" and "Funk" and
  // not at the end.
  names.sort();
  return names;
}

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The groups share top and height and differ in x and width. The three calls cover 5 to 255, 262
// to 501 and 509 to 770.
QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title, int x, int width) {
  auto* group = Named(new QGroupBox(title, parent), name);
  group->setGeometry(x, kGroupTop, width, kGroupHeight);
  return group;
}

// The six right-aligned field captions, ending just before the boxes at `boxLeft`.
void AddFieldLabels(QGroupBox* group, int boxLeft, int labelLeft) {
  for (int row = 0; row < 6; ++row) {
    auto* label = new QLabel(QLatin1String(kFieldCaptions[row]), group);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width is what remains between labelLeft and the gap before the box: 44 - 2 - 4 = 38 in
    // the tag groups and 56 - 2 - 16 = 38 in the file group, so the captions have equal room in
    // all three.
    label->setGeometry(labelLeft, kRows[row] - 3, boxLeft - kCaptionGap - labelLeft, kBoxHeight);
  }
}

// The row is used as an index into kRows without a check and must be 0 to 5; row 3, for example,
// puts the box at y 86.
QLineEdit* NewEdit(QGroupBox* group, const char* name, int row, int left, int width) {
  auto* edit = Named(new QLineEdit(group), name);
  edit->setGeometry(left, kRows[row] - 3, width, kBoxHeight);
  return edit;
}

QComboBox* NewGenreCombo(QGroupBox* group, const char* name, int left, bool withFolk) {
  auto* combo = Named(new QComboBox(group), name);
  combo->setEditable(true);
  // Without this, pressing Enter on a typed genre would add it to the suggestions.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(GenreSuggestions(withFolk));
  // Adding items to an empty combo box selects the first one; without this reset a genre nobody
  // chose would be shown.
  combo->setCurrentIndex(-1);
  combo->setEditText(QString());
  combo->setGeometry(left, kComboTop, kComboWidth, kBoxHeight);
  return combo;
}

QToolButton* NewCopyButton(QGroupBox* group, const char* name, const char* caption, int x,
                           int row) {
  auto* button = Named(new QToolButton(group), name);
  button->setText(QLatin1String(caption));
  button->setAutoRaise(true);
  // A click leaves the focus in the box being edited, which is also where menuItemID3v1Click looks
  // for its target. It keeps the small buttons out of the tab order as well.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(SmallFont());
  button->setToolTip(kCopyFieldHint);
  // 16 high and starting 2 below the top of the box, which centres the button on the 21 pixel box
  // to within a pixel.
  button->setGeometry(x, kRows[row] - 1, 12, 16);
  return button;
}

QPushButton* NewCopyAllButton(QGroupBox* group, const char* name, const char* caption, int x) {
  auto* button = Named(new QPushButton(QLatin1String(caption), group), name);
  button->setToolTip(kCopyAllHint);
  // Placed beside the short track and year boxes, the only rows with free space at that height.
  button->setGeometry(x, 95, 41, 25);
  return button;
}

// A child of the panel and not of the group it belongs to, so it stays usable while that group is
// disabled and can enable it again.
QCheckBox* NewPresenceBox(QWidget* parent, const char* name, int x) {
  auto* box = Named(new QCheckBox(parent), name);
  box->setGeometry(x, 171, 16, 16);
  return box;
}

}  // namespace

// Created in tab order, which Qt takes as the focus chain.
void TfrmMain::BuildPanel() {
  gpID1 = BuildGroupV1();
  gpID2 = BuildGroupV2();
  gpIDFile = BuildGroupFile();
  // Made after the groups, since they overlap the groups' lower right corners and later siblings
  // are stacked on top. The first, for instance, starts at x 247 in a group that ends at 255.
  cbInfo_v1 = NewPresenceBox(panInfo, "cbInfo_v1", 247);
  cbInfo_v2 = NewPresenceBox(panInfo, "cbInfo_v2", 492);
  cbInfo_file = NewPresenceBox(panInfo, "cbInfo_file", 761);
  BuildPanelFooter();
  // Needs the ID3v2 boxes and the edit box inside cbGenre_v2, so it cannot come before
  // BuildGroupV2.
  BuildValueMenu();
  BuildCodePageChoice();
  panInfo->installEventFilter(this);
  // Last, because it uses the controls created above; connecting only now also means that the
  // initial texts run no handler.
  ConnectPanel();
}

QGroupBox* TfrmMain::BuildGroupV1() {
  QGroupBox* group = NewGroup(panInfo, "gpID1", QStringLiteral(" ID3 version 1 "), 5, 250);
  // Starts disabled; cbInfo_v1Click enables it when the shown file has the tag or the user ticks
  // the box.
  group->setEnabled(false);
  AddFieldLabels(group, kTagBoxLeft, 4);
  const int longWidth = 234 - kTagBoxLeft;  // ends where the copy buttons begin
  edArtist_v1 = NewEdit(group, "edArtist_v1", 0, kTagBoxLeft, longWidth);
  edTitle_v1 = NewEdit(group, "edTitle_v1", 1, kTagBoxLeft, longWidth);
  edAlbum_v1 = NewEdit(group, "edAlbum_v1", 2, kTagBoxLeft, longWidth);
  edTrack_v1 = NewEdit(group, "edTrack_v1", 3, kTagBoxLeft, kShortBoxWidth);
  edYear_v1 = NewEdit(group, "edYear_v1", 4, kTagBoxLeft, kShortBoxWidth);
  cbGenre_v1 = NewGenreCombo(group, "cbGenre_v1", kTagBoxLeft - 1, false);
  btnCopyAllFromV1 = NewCopyAllButton(group, "btnCopyAllFromV1", "&>>", 195);
  // Two pixels after the short boxes: 44 + 75 + 2 = 121. The genre combo starts one pixel further
  // left and is wider, so its button goes to 43 + 145 + 2 = 190.
  const int shortEnd = kTagBoxLeft + kShortBoxWidth + 2;
  const int genreEnd = kTagBoxLeft - 1 + kComboWidth + 2;
  btn_v1_Artist = NewCopyButton(group, "btn_v1_Artist", "&1", 235, 0);
  btn_v1_Title = NewCopyButton(group, "btn_v1_Title", "&2", 235, 1);
  btn_v1_Album = NewCopyButton(group, "btn_v1_Album", "&3", 235, 2);
  btn_v1_Track = NewCopyButton(group, "btn_v1_Track", "&4", shortEnd, 3);
  btn_v1_Year = NewCopyButton(group, "btn_v1_Year", "&5", shortEnd, 4);
  btn_v1_Genre = NewCopyButton(group, "btn_v1_Genre", "&6", genreEnd, 5);
  return group;
}

// Holds the values that are saved. Unlike the other two groups it is not disabled here, so a file
// without this tag can be given one.
QGroupBox* TfrmMain::BuildGroupV2() {
  QGroupBox* group = NewGroup(panInfo, "gpID2", QStringLiteral(" ID3 version 2 "), 262, 239);
  AddFieldLabels(group, kTagBoxLeft, 4);
  // 191 pixels, ending 4 before the group's right edge; there are no copy buttons here to leave
  // room for.
  const int longWidth = 235 - kTagBoxLeft;
  edArtist_v2 = NewEdit(group, "edArtist_v2", 0, kTagBoxLeft, longWidth);
  edTitle_v2 = NewEdit(group, "edTitle_v2", 1, kTagBoxLeft, longWidth);
  edAlbum_v2 = NewEdit(group, "edAlbum_v2", 2, kTagBoxLeft, longWidth);
  edTrack_v2 = NewEdit(group, "edTrack_v2", 3, kTagBoxLeft, kShortBoxWidth);
  edYear_v2 = NewEdit(group, "edYear_v2", 4, kTagBoxLeft, kShortBoxWidth);
  cbGenre_v2 = NewGenreCombo(group, "cbGenre_v2", kTagBoxLeft - 1, true);
  lbMessage = Named(new QLabel(QString::fromLatin1(kDefaultMessage), group), "lbMessage");
  lbMessage->setFont(SmallFont());
  // Fits between the genre box, which ends at 152, and the bottom of the group at 171.
  lbMessage->setGeometry(5, 157, 157, 12);
  lbMessage->setWhatsThis(QString::fromLatin1(kDefaultMessage));
  return group;
}

QGroupBox* TfrmMain::BuildGroupFile() {
  QGroupBox* group =
      NewGroup(panInfo, "gpIDFile", QStringLiteral(" Info from file name "), 509, 261);
  group->setEnabled(false);
  AddFieldLabels(group, kFileBoxLeft, 16);
  edArtist_file = NewEdit(group, "edArtist_file", 0, kFileBoxLeft, 200);
  edTitle_file = NewEdit(group, "edTitle_file", 1, kFileBoxLeft, 200);
  edAlbum_file = NewEdit(group, "edAlbum_file", 2, kFileBoxLeft, 200);
  edTrack_file = NewEdit(group, "edTrack_file", 3, kFileBoxLeft, kShortBoxWidth);
  edYear_File = NewEdit(group, "edYear_File", 4, kFileBoxLeft, kShortBoxWidth);
  cbGenre_file = NewGenreCombo(group, "cbGenre_file", kFileBoxLeft - 1, false);
  btnCopyAllFromFile = NewCopyAllButton(group, "btnCopyAllFromFile", "&<<", 215);
  // The digits continue those of the version 1 buttons, so each mnemonic is used once. Year and
  // genre have no copy button in this group.
  btn_file_Artist = NewCopyButton(group, "btn_file_Artist", "&7", 3, 0);
  btn_file_Title = NewCopyButton(group, "btn_file_Title", "&8", 3, 1);
  btn_file_Album = NewCopyButton(group, "btn_file_Album", "&9", 3, 2);
  btn_file_Track = NewCopyButton(group, "btn_file_Track", "&0", 3, 3);
  return group;
}

void TfrmMain::BuildPanelFooter() {
  Bevel1 = Named(new QFrame(panInfo), "Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(5, 190, 766, 2);
  cbRenameFile = Named(new QCheckBox(QStringLiteral("Rename File to"), panInfo), "cbRenameFile");
  // Renaming is on unless the user unticks it; the box is read at the moment of saving.
  cbRenameFile->setChecked(true);
  cbRenameFile->setGeometry(7, 195, 95, 17);
  // Placeholder text until FillPanel or a field change puts in the computed name.
  lbNewFileName = Named(new QLabel(QStringLiteral("New File Name"), panInfo), "lbNewFileName");
  lbNewFileName->setCursor(Qt::PointingHandCursor);
  lbNewFileName->installEventFilter(this);
  lbNewFileName->setGeometry(104, 196, kWidth - 104 - 10 - 105, 15);
  btnSave = Named(new QPushButton(QStringLiteral("&Save"), panInfo), "btnSave");
  btnSave->setGeometry(5, 215, 75, 25);
  btnSkip = Named(new QPushButton(QStringLiteral("Ski&p"), panInfo), "btnSkip");
  // The place for a panel of the design width; ArrangePanel shifts it when the width differs.
  btnSkip->setGeometry(697, 215, 75, 25);
}

void TfrmMain::BuildValueMenu() {
  popMenu = Named(new QMenu(this), "popMenu");
  const auto addParent = [this](const char* name, const QString& caption) {
    QMenu* values = popMenu->addMenu(caption);
    // The submenu's own action is what gets stored; RebuildValueMenu returns from it to the
    // submenu through menu().
    QAction* item = values->menuAction();
    item->setObjectName(QLatin1String(name));
    // Connected on each submenu and not on popMenu, which also emits triggered for choices made in
    // its submenus; connecting both would run the handler twice.
    connect(values, &QMenu::triggered, this, &TfrmMain::menuItemID3v1Click);
    return item;
  };
  menuItemID3v1 = addParent("menuItemID3v1", QStringLiteral("ID3 v1"));
  menuItemID3v2 = addParent("menuItemID3v2", QStringLiteral("ID3 v2"));
  menuItemFromFile = addParent("menuItemFromFile", QStringLiteral("From File"));
  const auto attach = [this](QWidget* widget) {
    // Replaces the standard context menu of the box with the signal connected below.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { popMenu->popup(widget->mapToGlobal(at)); });
  };
  // The genre combo is listed together with its inner edit box, because a right click on the text
  // reaches that editor, which has a context menu of its own. The casts give the list one common
  // element type.
  for (QWidget* widget : {static_cast<QWidget*>(edArtist_v2), static_cast<QWidget*>(edTitle_v2),
                          static_cast<QWidget*>(edAlbum_v2), static_cast<QWidget*>(edTrack_v2),
                          static_cast<QWidget*>(edYear_v2), static_cast<QWidget*>(cbGenre_v2),
                          static_cast<QWidget*>(cbGenre_v2->lineEdit())}) {
    attach(widget);
  }
}

}  // namespace sorrelwright
