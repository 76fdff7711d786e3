/*
 * Shows a track's fields in three groups side by side, from the ID3v1 tag, the ID3v2 tag and the
 * file name, and lets the user edit the ID3v2 group or copy values into it. ShowTrack fills all
 * three; ShowSelection refills only the ID3v2 boxes, for several tracks at once. A change in an
 * ID3v2 box, typed or copied, runs through edArtist_v2Change, which reports it and marks a blank
 * artist or title. FShownFields remembers what the panel itself put into those boxes, and the
 * difference from their present text is what the user edited.
 */
#include "tag_panel.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "library/fix_plan.h"
#include "library/list_filter.h"
#include "named.h"
#include "qt_text.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

// The rows of the fields; the boxes sit 3 pixels above the row, and each caption is centred on
// its box so that both texts share a line.
constexpr int kRows[] = {20, 43, 66, 89, 112, 134};
constexpr int kBoxHeight = 21;
// The left edge of the boxes of the two tag groups: the widest caption ("Album :") fits between
// the group's frame and the box.
constexpr int kTagBoxLeft = 44;
// Further right than in the tag groups, because here the copy buttons stand left of the captions:
// they take 3 to 15, and the captions start at 16.
constexpr int kFileBoxLeft = 56;
constexpr int kCaptionGap = 2;
constexpr int kGroupTop = 10;
constexpr int kGroupHeight = 171;
// The same as kRows[kGenreRow] - 3, that is 134 - 3, so that the combo box lines up with its
// caption like the other boxes.
constexpr int kComboTop = 131;
constexpr int kComboWidth = 145;
constexpr int kShortBoxWidth = 75;
// Indexed by row, in the same order as kRows and kFieldNames; a field added or moved in one must
// be added or moved in all three.
const char* const kFieldCaptions[] = {
    "Artist :", "Title :", "Album :", "Track :", "Year :", "Genre :"};
// The names a screen reader gives the boxes: the group's, then the field's.
const char* const kFieldNames[] = {"Artist", "Title", "Album", "Track", "Year", "Genre"};
constexpr int kGenreRow = 5;
// Every value the reader gives fits whole: at most 64 KiB, one character or more a byte.
constexpr int kBoxLength = 1 << 16;
// A menu item shows this many characters of its value, and holds it whole.
constexpr int kMenuCaptionLength = 80;
const QString kCopyFieldHint = QStringLiteral("Copy field to ID3 version 2");
const QString kCopyAllHint = QStringLiteral("Copy to ID3 version 2");

QFont SmallFont() {
  QFont font(QStringLiteral("Arial"));
  // In pixels, like the fixed geometry around it, so that the text does not outgrow its 12 pixel
  // boxes when fonts are scaled.
  font.setPixelSize(9);
  return font;
}

QStringList GenreSuggestions(bool withFolk) {
  QStringList names = {"Alternative", "Blues", "Classic Rock", "Country", "Dance",
                       "Death Metal", "Disco", "Funk",         "Grunge",  "Hip-Hop",
                       "Industrial",  "Jazz",  "Metal",        "New Age", "Pop",
                       "Punk",        "R&B",   "Rap",          "Reggae",  "Rock",
                       "Soundtrack",  "Techno"};
  if (withFolk) names << QStringLiteral("Folk");
  // Brings the appended Folk to its place, between Disco and Funk.
  names.sort();
  return names;
}

// `shortName` heads the accessible names of the group's boxes ("ID3v2 Title").
QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title,
                    const QString& shortName, int x, int width) {
  auto* group = Named(new QGroupBox(title, parent), name);
  // Set before any box is made: FieldName reads it back to build the names of the boxes and copy
  // buttons.
  group->setAccessibleName(shortName);
  group->setGeometry(x, kGroupTop, width, kGroupHeight);
  return group;
}

// The six right-aligned field captions, ending just before the boxes at `boxLeft`.
void AddFieldLabels(QGroupBox* group, int boxLeft, int labelLeft) {
  for (int row = 0; row < 6; ++row) {
    auto* label = new QLabel(QLatin1String(kFieldCaptions[row]), group);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With boxes at 44 and labels at 4 the width is 44 - 2 - 4 = 38, so the caption ends at 42,
    // two pixels short of the box.
    label->setGeometry(labelLeft, kRows[row] - 3, boxLeft - kCaptionGap - labelLeft, kBoxHeight);
  }
}

QString FieldName(QGroupBox* group, int row) {
  return group->accessibleName() + QLatin1Char(' ') + QLatin1String(kFieldNames[row]);
}

QLineEdit* NewEdit(QGroupBox* group, const char* name, int row, int left, int width) {
  auto* edit = Named(new QLineEdit(group), name);
  edit->setAccessibleName(FieldName(group, row));
  // Qt's own limit is 32767 characters, and setText() cuts a longer text to the limit; a cut value
  // could then be taken for the whole one.
  edit->setMaxLength(kBoxLength);
  edit->setGeometry(left, kRows[row] - 3, width, kBoxHeight);
  return edit;
}

QComboBox* NewGenreCombo(QGroupBox* group, const char* name, int left, bool withFolk) {
  auto* combo = Named(new QComboBox(group), name);
  combo->setAccessibleName(FieldName(group, kGenreRow));
  // Must come first: the combo box has no edit box for the calls on lineEdit() below until it is
  // editable. The list only suggests, and any genre can be typed.
  combo->setEditable(true);
  // Enter on a typed genre leaves the list of suggestions as it is.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(GenreSuggestions(withFolk));
  // Adding items to an empty combo box selects the first one; this takes the selection back so
  // that no genre appears by itself.
  combo->setCurrentIndex(-1);
  combo->lineEdit()->setMaxLength(kBoxLength);
  combo->lineEdit()->setAccessibleName(combo->accessibleName());
  combo->setEditText(QString());
  combo->setGeometry(left, kComboTop, kComboWidth, kBoxHeight);
  return combo;
}

// The ampersand in `caption` makes the digit after it an Alt shortcut: "&1" is pressed with Alt+1.
QToolButton* NewCopyButton(QGroupBox* group, const char* name, const char* caption, int x,
                           int row) {
  auto* button = Named(new QToolButton(group), name);
  button->setAccessibleName(QStringLiteral("Copy %1 to ID3v2").arg(FieldName(group, row)));
  button->setText(QLatin1String(caption));
  button->setAutoRaise(true);
  // A click leaves the focus in the box the user was working in, and Tab passes the button by,
  // which is why ChainTabOrder does not list it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(SmallFont());
  button->setToolTip(kCopyFieldHint);
  button->setGeometry(x, kRows[row] - 1, 12, 16);
  return button;
}

QPushButton* NewCopyAllButton(QGroupBox* group, const char* name, const char* caption, int x) {
  auto* button = Named(new QPushButton(QLatin1String(caption), group), name);
  button->setToolTip(kCopyAllHint);
  button->setAccessibleName(
      QStringLiteral("Copy all %1 fields to ID3v2").arg(group->accessibleName()));
  // Stands in the space to the right of the short Track and Year boxes, across both rows.
  button->setGeometry(x, 95, 41, 25);
  return button;
}

// The box belongs to the panel, not to the group it describes: inside the group it would be
// disabled together with it and could not be clicked to enable it again. It overlaps the group's
// lower edge (it starts at 171, the group ends at 10 + 171 = 181), so it has to be created after
// the groups to lie on top of them.
QCheckBox* NewPresenceBox(QWidget* parent, const char* name, const QString& accessibleName, int x) {
  auto* box = Named(new QCheckBox(parent), name);
  box->setAccessibleName(accessibleName);
  box->setGeometry(x, 171, 16, 16);
  return box;
}

QString Trimmed(const std::string& text) {
  return ToQString(Trim(text));
}

// A text set by the panel shows its start: a long value is read from its beginning.
void SetText(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}
void SetText(QComboBox* combo, const QString& text) {
  combo->setEditText(text);
  // A combo box that is not editable has no edit box, and setEditText() does nothing on it.
  if (combo->lineEdit() != nullptr) combo->lineEdit()->setCursorPosition(0);
}

// A box whose value the ID3v2 code page read otherwise than Latin-1 would have: in italics, its
// tooltip naming the code page.
void MarkCodePage(QWidget* box, bool marked, const TCodePage& codePage) {
  // Sets the unmarked state as well, since the boxes are reused and the previous track may have
  // left its italics and tooltip on them.
  QFont font = box->font();
  font.setItalic(marked);
  box->setFont(font);
  box->setToolTip(
      marked
          ? QStringLiteral("Read as %1, not as Latin-1").arg(QString::fromLatin1(codePage.Name()))
          : QString());
}

// What turns red is the background of the box (QPalette::Base), not its letters, so that an empty
// box shows the mark too.
void SetTextRed(QLineEdit* edit, bool red) {
  if (!red) {
    // An empty palette drops the box's own colours, and it takes those of its parent and style
    // again.
    edit->setPalette(QPalette());
    return;
  }
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor(255, 0, 0));
  edit->setPalette(palette);
}

}  // namespace

// Created in tab order, which Qt takes as the focus chain.
TTagPanel::TTagPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panTags"));
  setGeometry(0, 0, kWidth, kHeight);
  // The order matters: the menu, the connections and the tab chain below use the pointers that the
  // three groups and the presence boxes set here.
  gpID1 = BuildGroupV1();
  gpID2 = BuildGroupV2();
  gpIDFile = BuildGroupFile();
  cbInfo_v1 = NewPresenceBox(this, "cbInfo_v1", QStringLiteral("Has an ID3v1 tag"), 247);
  cbInfo_v2 = NewPresenceBox(this, "cbInfo_v2", QStringLiteral("Has an ID3v2 tag"), 492);
  cbInfo_file =
      NewPresenceBox(this, "cbInfo_file", QStringLiteral("The file name gives fields"), 761);
  BuildValueMenu();
  ConnectControls();
  ChainTabOrder();
}

// Tab reads the groups from left to right, each from top to bottom, then the row of presence
// boxes under them.
void TTagPanel::ChainTabOrder() {
  QWidget* const chain[] = {
      edArtist_v1,      edTitle_v1,         edAlbum_v1,   edTrack_v1,   edYear_v1,    cbGenre_v1,
      btnCopyAllFromV1, edArtist_v2,        edTitle_v2,   edAlbum_v2,   edTrack_v2,   edYear_v2,
      cbGenre_v2,       edArtist_file,      edTitle_file, edAlbum_file, edTrack_file, edYear_File,
      cbGenre_file,     btnCopyAllFromFile, cbInfo_v1,    cbInfo_v2,    cbInfo_file};
  // Each call puts the second widget right after the first, so the pairs have to be linked from
  // the front of the chain to its end.
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

QGroupBox* TTagPanel::BuildGroupV1() {
  QGroupBox* group =
      NewGroup(this, "gpID1", QStringLiteral(" ID3 version 1 "), QStringLiteral("ID3v1"), 5, 250);
  // Stays disabled until ShowTrack finds an ID3v1 tag or the user ticks cbInfo_v1; both go through
  // cbInfo_v1Click.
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
  // The copy buttons of the shorter boxes follow the box's end instead of the common column at
  // 235: 44 + 75 + 2 = 121 for Track and Year, 43 + 145 + 2 = 190 for Genre.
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

// Unlike the other two groups this one starts enabled and stays so, with or without a tag in the
// file, because it is where the new values are entered.
QGroupBox* TTagPanel::BuildGroupV2() {
  QGroupBox* group =
      NewGroup(this, "gpID2", QStringLiteral(" ID3 version 2 "), QStringLiteral("ID3v2"), 262, 239);
  AddFieldLabels(group, kTagBoxLeft, 4);
  const int longWidth = 235 - kTagBoxLeft;
  edArtist_v2 = NewEdit(group, "edArtist_v2", 0, kTagBoxLeft, longWidth);
  edTitle_v2 = NewEdit(group, "edTitle_v2", 1, kTagBoxLeft, longWidth);
  edAlbum_v2 = NewEdit(group, "edAlbum_v2", 2, kTagBoxLeft, longWidth);
  edTrack_v2 = NewEdit(group, "edTrack_v2", 3, kTagBoxLeft, kShortBoxWidth);
  edYear_v2 = NewEdit(group, "edYear_v2", 4, kTagBoxLeft, kShortBoxWidth);
  cbGenre_v2 = NewGenreCombo(group, "cbGenre_v2", kTagBoxLeft - 1, true);
  lbMessage = Named(new QLabel(QString::fromLatin1(kDefaultMessage), group), "lbMessage");
  lbMessage->setFont(SmallFont());
  lbMessage->setGeometry(5, 157, 157, 12);
  // Keeps the default text within reach while ShowFixedMessage has the warning in the label.
  lbMessage->setWhatsThis(QString::fromLatin1(kDefaultMessage));
  return group;
}

QGroupBox* TTagPanel::BuildGroupFile() {
  QGroupBox* group = NewGroup(this, "gpIDFile", QStringLiteral(" Info from file name "),
                              QStringLiteral("File name"), 509, 261);
  group->setEnabled(false);
  AddFieldLabels(group, kFileBoxLeft, 16);
  edArtist_file = NewEdit(group, "edArtist_file", 0, kFileBoxLeft, 200);
  edTitle_file = NewEdit(group, "edTitle_file", 1, kFileBoxLeft, 200);
  edAlbum_file = NewEdit(group, "edAlbum_file", 2, kFileBoxLeft, 200);
  edTrack_file = NewEdit(group, "edTrack_file", 3, kFileBoxLeft, kShortBoxWidth);
  edYear_File = NewEdit(group, "edYear_File", 4, kFileBoxLeft, kShortBoxWidth);
  cbGenre_file = NewGenreCombo(group, "cbGenre_file", kFileBoxLeft - 1, false);
  btnCopyAllFromFile = NewCopyAllButton(group, "btnCopyAllFromFile", "&<<", 215);
  // Year and Genre have no copy button in this group, and btnCopyAllFromFileClick leaves them out
  // as well.
  btn_file_Artist = NewCopyButton(group, "btn_file_Artist", "&7", 3, 0);
  btn_file_Title = NewCopyButton(group, "btn_file_Title", "&8", 3, 1);
  btn_file_Album = NewCopyButton(group, "btn_file_Album", "&9", 3, 2);
  btn_file_Track = NewCopyButton(group, "btn_file_Track", "&0", 3, 3);
  return group;
}

void TTagPanel::BuildValueMenu() {
  popMenu = Named(new QMenu(this), "popMenu");
  // Makes a submenu and returns the action that opens it; RebuildValueMenu later finds the submenu
  // through that action.
  const auto addParent = [this](const char* name, const QString& caption) {
    QMenu* values = popMenu->addMenu(caption);
    QAction* item = values->menuAction();
    item->setObjectName(QLatin1String(name));
    // Connected to the submenu, not to its items, so that the items can be thrown away and made
    // anew for each track without connecting them again.
    connect(values, &QMenu::triggered, this, &TTagPanel::menuItemID3v1Click);
    return item;
  };
  menuItemID3v1 = addParent("menuItemID3v1", QStringLiteral("ID3 v1"));
  menuItemID3v2 = addParent("menuItemID3v2", QStringLiteral("ID3 v2"));
  menuItemFromFile = addParent("menuItemFromFile", QStringLiteral("From File"));
  const auto attach = [this](QWidget* widget) {
    // Replaces the edit box's standard context menu with popMenu. The position arrives in the
    // widget's own coordinates, while popup() wants those of the screen.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { popMenu->popup(widget->mapToGlobal(at)); });
  };
  // The genre is listed twice because its edit box covers most of the combo box and receives the
  // right click itself; the combo box gets those beside it.
  for (QWidget* widget : {static_cast<QWidget*>(edArtist_v2), static_cast<QWidget*>(edTitle_v2),
                          static_cast<QWidget*>(edAlbum_v2), static_cast<QWidget*>(edTrack_v2),
                          static_cast<QWidget*>(edYear_v2), static_cast<QWidget*>(cbGenre_v2),
                          static_cast<QWidget*>(cbGenre_v2->lineEdit())}) {
    attach(widget);
  }
}

void TTagPanel::ConnectControls() {
  // clicked() is sent for the user's clicks but not for setChecked(), so ShowTrack calls these two
  // handlers itself after setting the boxes. cbInfo_v2 has no handler, as its group is not
  // switched.
  connect(cbInfo_v1, &QCheckBox::clicked, this, &TTagPanel::cbInfo_v1Click);
  connect(cbInfo_file, &QCheckBox::clicked, this, &TTagPanel::cbInfo_fileClick);
  // One handler serves all six ID3v2 boxes, whatever its name says. It also hears changes made by
  // the program, such as those of the copy buttons and the value menu.
  for (QLineEdit* edit : {edArtist_v2, edTitle_v2, edAlbum_v2, edTrack_v2, edYear_v2}) {
    connect(edit, &QLineEdit::textChanged, this, &TTagPanel::edArtist_v2Change);
  }
  connect(cbGenre_v2, &QComboBox::editTextChanged, this, &TTagPanel::edArtist_v2Change);
  const std::pair<QAbstractButton*, void (TTagPanel::*)()> handlers[] = {
      {btn_v1_Artist, &TTagPanel::btn_v1_ArtistClick},
      {btn_v1_Title, &TTagPanel::btn_v1_TitleClick},
      {btn_v1_Album, &TTagPanel::btn_v1_AlbumClick},
      {btn_v1_Track, &TTagPanel::btn_v1_TrackClick},
      {btn_v1_Year, &TTagPanel::btn_v1_YearClick},
      {btn_v1_Genre, &TTagPanel::btn_v1_GenreClick},
      {btn_file_Artist, &TTagPanel::btn_file_ArtistClick},
      {btn_file_Title, &TTagPanel::btn_file_TitleClick},
      {btn_file_Album, &TTagPanel::btn_file_AlbumClick},
      {btn_file_Track, &TTagPanel::btn_file_TrackClick},
      {btnCopyAllFromV1, &TTagPanel::btnCopyAllFromV1Click},
      {btnCopyAllFromFile, &TTagPanel::btnCopyAllFromFileClick},
  };
  for (const auto& [button, handler] : handlers)
    connect(button, &QAbstractButton::clicked, this, handler);
}

void TTagPanel::ShowTrack(const TMP3File& track) {
  const TID3v1& v1 = track.V1Tag;
  const TID3v2& v2 = track.V2Tag;
  const TFileMP3Info& info = track.FileInfo;

  // Takes down the warning of the track before; whether this one gets it is settled near the end.
  ShowFixedMessage(false);
  cbInfo_v1->setChecked(v1.HasTag);
  // Run by hand, because setChecked() does not send clicked().
  cbInfo_v1Click();
  SetText(edArtist_v1, Trimmed(v1.Artist));
  SetText(edTitle_v1, Trimmed(v1.Title));
  SetText(edAlbum_v1, Trimmed(v1.Album));
  SetText(edTrack_v1, QString::number(v1.Track));
  SetText(edYear_v1, Trimmed(v1.Year));
  SetText(cbGenre_v1, Trimmed(v1.GenreText()));

  cbInfo_v2->setChecked(v2.HasTag);
  // The boxes show trimmed values, whereas the value menu further down gets the ID3v2 texts as the
  // tag holds them.
  const TSaveFields shown = ShownFields(v2);
  for (const TFixField field : kFixFields) {
    // Clears the "<different>" that ShowSelection may have left, which would otherwise show
    // through an empty field.
    V2Box(field)->setPlaceholderText(QString());
    SetText(V2Box(field), ToQString(FieldOf(shown, field)));
  }
  const std::pair<QWidget*, TV2Field> marks[] = {
      {edArtist_v2, TV2Field::Artist}, {edTitle_v2, TV2Field::Title},
      {edAlbum_v2, TV2Field::Album},   {edTrack_v2, TV2Field::Track},
      {edYear_v2, TV2Field::Year},     {cbGenre_v2, TV2Field::Genre}};
  for (const auto& [box, field] : marks)
    MarkCodePage(box, v2.ReadThroughCodePage(field), track.V2CodePage);
  // A box whose text did not change sent no change; the checks must still see this file.
  edArtist_v2Change();

  cbInfo_file->setChecked(info.HasFileInfo);
  cbInfo_fileClick();
  SetText(edArtist_file, Trimmed(info.Artist));
  SetText(edTitle_file, Trimmed(info.Title));
  SetText(edAlbum_file, Trimmed(info.Album));
  SetText(edTrack_file, QString::number(info.Track));
  SetText(edYear_File, Trimmed(info.Year));
  // No genre is taken from a file name; this clears whatever was typed into the box before.
  SetText(cbGenre_file, QString());

  // Five values in the order of the rows, without the genre.
  RebuildValueMenu(menuItemID3v1,
                   {v1.Artist, v1.Title, v1.Album, std::to_string(v1.Track), v1.Year});
  RebuildValueMenu(menuItemID3v2,
                   {v2.Artist, v2.Title, v2.Album, std::to_string(v2.Track), v2.Year});
  RebuildValueMenu(menuItemFromFile,
                   {info.Artist, info.Title, info.Album, std::to_string(info.Track), info.Year});
  ShowFixedMessage(IsFixedTrack(track));
  // Read back from the boxes rather than taken from `shown`, so that what a box makes of a text,
  // such as cutting it at its length limit, does not count as an edit. It comes last, after the
  // boxes are filled: the fieldsChanged signals sent on the way still find the previous values
  // here, so EditedFields() fits the new track only from this point on.
  FShownFields = V2Fields();
}

// The ID3v2 values in the form the boxes show them. A track number of 0 becomes the text "0", not
// an empty one.
TSaveFields TTagPanel::ShownFields(const TID3v2& tag) {
  return {.Title = Trim(tag.Title),
          .Artist = Trim(tag.Artist),
          .Album = Trim(tag.Album),
          .Year = Trim(tag.Year),
          .Genre = Trim(tag.Genre),
          .Track = std::to_string(tag.Track)};
}

// Gives every field as a QLineEdit, the genre through the combo box's own edit box, so that
// callers can loop over kFixFields without a special case.
QLineEdit* TTagPanel::V2Box(TFixField field) const {
  switch (field) {
    case TFixField::Artist:
      return edArtist_v2;
    case TFixField::Title:
      return edTitle_v2;
    case TFixField::Album:
      return edAlbum_v2;
    case TFixField::Track:
      return edTrack_v2;
    case TFixField::Year:
      return edYear_v2;
    case TFixField::Genre:
      break;
  }
  return cbGenre_v2->lineEdit();
}

// Refills the ID3v2 boxes for a selection of tracks: a shared value is shown, a differing one
// leaves the box empty with a placeholder. Say the titles are "A" and "B": the box is empty and ""
// is remembered as shown. Left alone it does not count as edited; once the user types "C" it does,
// and a later call keeps the "C".
void TTagPanel::ShowSelection(const TSaveFields& common, const TFieldFlags& differs) {
  const TFieldFlags edited = EditedFields();
  for (const TFixField field : kFixFields) {
    const auto i = static_cast<std::size_t>(field);
    // Text the user has typed survives a change of the selection, and its remembered value stays
    // too, so that the field goes on counting as edited.
    if (edited[i]) continue;
    std::string& shown = FieldOf(FShownFields, field);
    // Remembered before the box changes, because SetText can send fieldsChanged at once and a
    // listener asking IsEdited() must not take the panel's own text for an edit.
    shown = differs[i] ? std::string() : FieldOf(common, field);
    V2Box(field)->setPlaceholderText(differs[i] ? QStringLiteral("<different>") : QString());
    SetText(V2Box(field), ToQString(shown));
  }
}

// Compares texts and keeps no record of keystrokes: a field typed over and then restored is
// unedited again. The flags are indexed by the value of TFixField, as are those ShowSelection
// receives.
TTagPanel::TFieldFlags TTagPanel::EditedFields() const {
  const TSaveFields now = V2Fields();
  TFieldFlags edited{};
  for (const TFixField field : kFixFields)
    edited[static_cast<std::size_t>(field)] = FieldOf(now, field) != FieldOf(FShownFields, field);
  return edited;
}

bool TTagPanel::IsEdited() const {
  const TFieldFlags edited = EditedFields();
  return std::find(edited.begin(), edited.end(), true) != edited.end();
}

// The default text in the default colour, or the warning in red.
void TTagPanel::ShowFixedMessage(bool fixedBefore) {
  if (!fixedBefore) {
    // Both text and palette are reset, since the warning changes both.
    lbMessage->setText(QString::fromLatin1(kDefaultMessage));
    lbMessage->setPalette(QPalette());
    return;
  }
  lbMessage->setText(QString::fromLatin1(kFixedMessage));
  QPalette red = lbMessage->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  lbMessage->setPalette(red);
}

TSaveFields TTagPanel::V2Fields() const {
  // Filled by position, in the order Title, Artist, Album, Year, Genre, Track that ShownFields
  // spells out, not in the order of the rows. The members are all texts, so a swapped pair would
  // compile and put values into the wrong fields. Nothing is trimmed here.
  return {ToStdString(edTitle_v2->text()),        ToStdString(edArtist_v2->text()),
          ToStdString(edAlbum_v2->text()),        ToStdString(edYear_v2->text()),
          ToStdString(cbGenre_v2->currentText()), ToStdString(edTrack_v2->text())};
}

// Uses the same test as the red marking in edArtist_v2Change, so this is false exactly when one of
// those two boxes should be red.
bool TTagPanel::HasArtistAndTitle() const {
  const TSaveFields fields = V2Fields();
  return !IsBlank(fields.Artist) && !IsBlank(fields.Title);
}

// The value items show their value as it stands (the start of a long one): an ampersand is
// doubled so it is no accelerator mark, and the value itself travels whole in the item's data.
void TTagPanel::RebuildValueMenu(QAction* parent, const std::vector<std::string>& values) {
  QMenu* menu = parent->menu();
  menu->clear();  // deletes the items the menu owns
  for (const std::string& value : values) {
    const QString text = ToQString(value);
    // A text of 100 characters becomes its first 79 and an ellipsis, 80 in all. The ampersands are
    // doubled after the cut, so that a pair is never split; the caption may grow past 80 by that.
    QString caption =
        text.size() > kMenuCaptionLength ? text.left(kMenuCaptionLength - 1) + QChar(0x2026) : text;
    QAction* item = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    // menuItemID3v1Click takes the value from here, since the caption may be shortened and has its
    // ampersands doubled.
    item->setData(text);
  }
}

// The value goes to the window's focused box, not to the box the menu was opened on.
void TTagPanel::menuItemID3v1Click(QAction* item) {
  // Handles the items of all three submenus. The actions that merely open a submenu carry no
  // value, and writing theirs would empty the focused box.
  if (item == nullptr || item == menuItemID3v1 || item == menuItemID3v2 ||
      item == menuItemFromFile) {
    return;
  }
  QWidget* target = window()->focusWidget();
  if (target == nullptr) return;
  const QString value = item->data().toString();
  // An editable combo box holds the focus in its own edit box.
  if (auto* combo = qobject_cast<QComboBox*>(target->parentWidget());
      combo != nullptr && combo->lineEdit() == target) {
    // This case is tested before the plain edit box, because the edit box inside a combo box would
    // match that one as well.
    SetText(combo, value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    SetText(edit, value);
  } else if (auto* box = qobject_cast<QComboBox*>(target)) {
    // The combo box itself has the focus. A focused widget of any other kind is left alone.
    SetText(box, value);
  }
}

void TTagPanel::cbInfo_v1Click() {
  // Disabling the group also blocks its copy buttons, but its texts stay and are there again when
  // the box is ticked.
  gpID1->setEnabled(cbInfo_v1->isChecked());
}

void TTagPanel::cbInfo_fileClick() {
  gpIDFile->setEnabled(cbInfo_file->isChecked());
}

void TTagPanel::edArtist_v2Change() {
  // Sent before the colours are updated, and also by ShowTrack's direct call when no text changed,
  // so a listener cannot take it as proof of an edit.
  emit fieldsChanged();
  const TSaveFields fields = V2Fields();
  SetTextRed(edArtist_v2, IsBlank(fields.Artist));
  SetTextRed(edTitle_v2, IsBlank(fields.Title));
}

// This and the handlers below copy the text as the source box shows it, including what the user
// typed there. If that changes the ID3v2 box, its change signal leads to edArtist_v2Change;
// nothing has to be reported here.
void TTagPanel::btn_v1_ArtistClick() {
  SetText(edArtist_v2, edArtist_v1->text());
}
void TTagPanel::btn_v1_TitleClick() {
  SetText(edTitle_v2, edTitle_v1->text());
}
void TTagPanel::btn_v1_AlbumClick() {
  SetText(edAlbum_v2, edAlbum_v1->text());
}
void TTagPanel::btn_v1_TrackClick() {
  SetText(edTrack_v2, edTrack_v1->text());
}
void TTagPanel::btn_v1_YearClick() {
  SetText(edYear_v2, edYear_v1->text());
}
void TTagPanel::btn_v1_GenreClick() {
  // For an editable combo box currentText() is the text in its edit box, so a genre missing from
  // the list is copied too.
  SetText(cbGenre_v2, cbGenre_v1->currentText());
}
void TTagPanel::btn_file_ArtistClick() {
  SetText(edArtist_v2, edArtist_file->text());
}
void TTagPanel::btn_file_TitleClick() {
  SetText(edTitle_v2, edTitle_file->text());
}
void TTagPanel::btn_file_AlbumClick() {
  SetText(edAlbum_v2, edAlbum_file->text());
}
void TTagPanel::btn_file_TrackClick() {
  SetText(edTrack_v2, edTrack_file->text());
}

// The handlers are called directly, so they act while their group is disabled.
void TTagPanel::btnCopyAllFromV1Click() {
  // Each copy that changes a box sends its own fieldsChanged, so a listener may run up to six
  // times for one click and sees the fields half copied in between.
  btn_v1_ArtistClick();
  btn_v1_TitleClick();
  btn_v1_AlbumClick();
  btn_v1_TrackClick();
  btn_v1_YearClick();
  btn_v1_GenreClick();
}

void TTagPanel::btnCopyAllFromFileClick() {
  // The ID3v2 year and genre keep what they hold. An empty box on this side still overwrites its
  // counterpart, as the copies do not test for blank text.
  btn_file_ArtistClick();
  btn_file_TitleClick();
  btn_file_AlbumClick();
  btn_file_TrackClick();
}

}  // namespace sorrelwright
