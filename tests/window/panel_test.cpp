// The editing panel: what selecting an entry shows, the value menus, copying, the checks of the
// ID3v2 artist and title, and the warning for a file saved before.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Checks the editing panel by putting tracks with known tags on disk, selecting them in the main
// window and reading the panel's boxes, menus and buttons back by object name. Values start in the
// ID3v1, ID3v2 and file name groups, and copy buttons, Alt keys and value menus move them into the
// ID3v2 boxes, whose artist and title decide whether Save is on. Files have to exist before
// ShowFiles, and a test about a vanished file removes it afterwards. One test builds a TTagPanel
// alone to watch its change signal. The blanks around this artist show where values are trimmed.
const TTagFields kFullV2{.Artist = " Kestrel ",
                         .Title = "Low Tide",
                         .Album = "Shoreline",
                         .Track = "7",
                         .Year = "1999",
                         .Genre = "Pop"};
// Each field that both tags set differs from its ID3v2 counterpart, so a value taken from the
// wrong tag shows up. Genre is a number in this tag, and 17 appears in the box as "Rock".
const TTrailerFields kFullV1{.Title = "Ebb",
                             .Artist = " Heron",
                             .Album = "Estuary",
                             .Year = "2001",
                             .Comment = "",
                             .Track = 3,
                             .Genre = 17};

// Reads the data of the items and not their text, because the text is escaped and cut short for
// display. The action must own a submenu.
QStringList ValuesOf(QAction* parent) {
  QStringList values;
  for (QAction* item : parent->menu()->actions()) values << item->data().toString();
  return values;
}

// Looks at the Base colour, which is the background of an edit box, and accepts pure red only.
bool IsRed(QWidget* widget) {
  return widget->palette().color(QPalette::Base) == QColor(255, 0, 0);
}

}  // namespace

class PanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test and each data row, so text, selection and colours begin afresh.
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void selectingFillsTheThreeGroups() {
    const std::string path = H->Add("Wader - 05 - Mudflat.mp3", &kFullV2, &kFullV1);
    H->ShowFiles({path});
    TfrmMain& w = *H->Window;
    QCOMPARE(w.CurrentFile(), path);
    QVERIFY(Child<QCheckBox>(w.panTags, "cbInfo_v1")->isChecked());
    QVERIFY(Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    // The tag holds " Heron", but the box shows it without the leading blank. The ID3v1 value menu
    // keeps that blank, as valueMenusAreRebuiltForEachFile checks.
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v1")->text(), QStringLiteral("Heron"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v1")->text(), QStringLiteral("Ebb"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v1")->text(), QStringLiteral("Estuary"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_v1")->text(), QStringLiteral("3"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_v1")->text(), QStringLiteral("2001"));
    QCOMPARE(Child<QComboBox>(w.panTags, "cbGenre_v1")->currentText(), QStringLiteral("Rock"));

    QVERIFY(Child<QCheckBox>(w.panTags, "cbInfo_v2")->isChecked());
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("Kestrel"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Low Tide"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->text(), QStringLiteral("Shoreline"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_v2")->text(), QStringLiteral("7"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_v2")->text(), QStringLiteral("1999"));
    QCOMPARE(Child<QComboBox>(w.panTags, "cbGenre_v2")->currentText(), QStringLiteral("Pop"));

    QVERIFY(Child<QCheckBox>(w.panTags, "cbInfo_file")->isChecked());
    QVERIFY(Child<QGroupBox>(w.panTags, "gpIDFile")->isEnabled());
    // "Wader - 05 - Mudflat" splits into artist, track and title. The name says nothing of album,
    // year or genre, so those boxes stay empty, and the track "05" is shown as "5".
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_file")->text(), QStringLiteral("Wader"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_file")->text(), QStringLiteral("Mudflat"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_file")->text(), QString());
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_file")->text(), QStringLiteral("5"));
    // This object name ends in a capital F, unlike its neighbours, and findChild matches case.
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_File")->text(), QString());
    QCOMPARE(Child<QComboBox>(w.panTags, "cbGenre_file")->currentText(), QString());

    QCOMPARE(Child<QLabel>(w.panTags, "lbMessage")->text(),
             QStringLiteral("Build this up to be as correct possible"));
    QVERIFY(!IsRed(Child<QLineEdit>(w.panTags, "edArtist_v2")));
    QVERIFY(Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("1 of 1"));
  }

  // The menus take the values as the track holds them: the ID3v1 artist keeps its leading blank.
  void valueMenusAreRebuiltForEachFile() {
    const std::string full = H->Add("Wader - 05 - Mudflat.mp3", &kFullV2, &kFullV1);
    const std::string bare = H->Add("bare.mp3", nullptr, nullptr);
    H->ShowFiles({full, bare});
    TfrmMain& w = *H->Window;
    // The values come in the order artist, title, album, track, year, and PickValue's index counts
    // on it. The genre is not offered.
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemID3v1")),
             (QStringList{" Heron", "Ebb", "Estuary", "3", "2001"}));
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemID3v2")),
             (QStringList{"Kestrel", "Low Tide", "Shoreline", "7", "1999"}));
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemFromFile")),
             (QStringList{"Wader", "Mudflat", "", "5", ""}));

    // On the second file no value of the first may linger. Missing values keep their places as
    // empty items, a missing track reads "0", and a name without separators counts wholly as the
    // artist.
    H->ClickShownRow(1);
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemID3v1")),
             (QStringList{"", "", "", "0", ""}));
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemID3v2")),
             (QStringList{"", "", "", "0", ""}));
    QCOMPARE(ValuesOf(Child<QAction>(w.panTags, "menuItemFromFile")),
             (QStringList{"bare", "", "", "0", ""}));
  }

  void valueItemShowsAnAmpersandAsItStands() {
    const TTagFields v2{.Artist = "R&B Trio", .Title = "T"};
    H->ShowFiles({H->Add("a.mp3", v2)});
    QAction* item = Child<QAction>(H->Window->panTags, "menuItemID3v2")->menu()->actions().at(0);
    // A single ampersand in a menu text marks the shortcut letter and would vanish from view, so
    // it is doubled there. The data keeps the plain value, since that is what goes into a box.
    QCOMPARE(item->text(), QStringLiteral("R&&B Trio"));
    QCOMPARE(item->data().toString(), QStringLiteral("R&B Trio"));
  }

  // A value of 40,000 characters is shown, offered and saved whole; its menu item shows its start.
  void aLongValueIsTakenWhole() {
    std::string title;
    while (title.size() < 40000) title += "Long title " + std::to_string(title.size()) + " ";
    // The loop runs past the mark and this cuts the text to exactly 40,000. Each piece carries the
    // length reached so far ("Long title 0 ", then "Long title 13 "), so a lost or repeated
    // stretch would not go unnoticed.
    title.resize(40000);
    const TTagFields v2{.Artist = "Band", .Title = title};
    H->ShowFiles({H->Add("a.mp3", v2)});
    TfrmMain& w = *H->Window;
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text().toStdString(), title);
    // Item 1 is the title, as the artist comes first.
    QAction* item = Child<QAction>(w.panTags, "menuItemID3v2")->menu()->actions().at(1);
    QCOMPARE(item->data().toString().toStdString(), title);
    QVERIFY(item->text().size() <= 80);
    QTest::mouseClick(Child<QCheckBox>(w.panSave, "cbRenameFile"),
                      Qt::LeftButton);  // no name is that long
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    TMP3File saved;
    // The track is read again from disk, so this checks what was written and not what the window
    // holds. It is still called a.mp3 because renaming was switched off above.
    saved.Load(H->Files / "a.mp3");
    QVERIFY(saved.V2Tag.Title == title);
  }

  void fileWithoutTags() {
    H->ShowFiles({H->Add("bare.mp3", nullptr, nullptr)});
    TfrmMain& w = *H->Window;
    QVERIFY(!Child<QCheckBox>(w.panTags, "cbInfo_v1")->isChecked());
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v1")->text(), QString());
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_v1")->text(), QStringLiteral("0"));
    QCOMPARE(Child<QComboBox>(w.panTags, "cbGenre_v1")->currentText(), QString());
    QVERIFY(!Child<QCheckBox>(w.panTags, "cbInfo_v2")->isChecked());
    // The ID3v2 group stays enabled without a tag, unlike the ID3v1 group, because its boxes are
    // where the values to save are entered. With artist and title empty, both are red and Save is
    // off.
    QVERIFY(Child<QGroupBox>(w.panTags, "gpID2")->isEnabled());
    QVERIFY(IsRed(Child<QLineEdit>(w.panTags, "edArtist_v2")));
    QVERIFY(IsRed(Child<QLineEdit>(w.panTags, "edTitle_v2")));
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
  }

  void tickingTheV1BoxByHandEnablesItsGroup() {
    H->ShowFiles({H->Add("bare.mp3", nullptr, nullptr)});
    TfrmMain& w = *H->Window;
    Child<QCheckBox>(w.panTags, "cbInfo_v1")->click();
    QVERIFY(Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    Child<QCheckBox>(w.panTags, "cbInfo_v1")->click();
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    Child<QCheckBox>(w.panTags, "cbInfo_file")
        ->click();  // the name gave information: the box is ticked, this unticks it
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpIDFile")->isEnabled());
    // The ID3v2 box has no handler.
    Child<QCheckBox>(w.panTags, "cbInfo_v2")->click();
    // Unlike the other two boxes, this one leaves its group enabled when clicked.
    QVERIFY(Child<QGroupBox>(w.panTags, "gpID2")->isEnabled());
  }

  // An entry whose file has gone shows no file: the panel is cleared, the position line says
  // why, Save is off and Skip can still drop the entry.
  void entryWhoseFileIsGoneClearsThePanel() {
    const std::string kept = H->Add("a.mp3", kFullV2);
    const std::string gone = H->Add("b.mp3", TTagFields{.Artist = "Gone", .Title = "Away"});
    H->ShowFiles({kept, gone});
    // Removed after the list is built, so the entry is still there and the loss comes to light
    // only when its row is selected.
    QVERIFY(std::remove(gone.c_str()) == 0);
    TfrmMain& w = *H->Window;
    H->ClickShownRow(1);
    QVERIFY(w.CurrentFile().empty());
    QCOMPARE(w.lbCurrentFile->text(),
             QStringLiteral("2 of 2: the file has gone: ") + QString::fromStdString(gone));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    QVERIFY(Child<QPushButton>(w.panSave, "btnSkip")->isEnabled());
    // Skipping takes the gone entry out of the list, and the selection falls back to the file that
    // is left.
    H->ClickSkip();
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(kept)});
    QCOMPARE(w.CurrentFile(), kept);
  }

  void nothingSelectedClearsThePanel() {
    H->ShowFiles({H->Add("a.mp3", kFullV2)});
    H->ShowWindow();
    H->ClickRow(0, Qt::ControlModifier);  // takes the selection away
    TfrmMain& w = *H->Window;
    QCOMPARE(w.SelectedIndex(), -1);
    QVERIFY(w.CurrentFile().empty());
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString());
    // With no entry selected the whole panel is disabled. Skip is off too, as there is nothing to
    // drop, whereas an entry whose file has gone leaves it on.
    QVERIFY(!w.panTags->isEnabled());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSkip")->isEnabled());
  }

  void copyButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // Each row names a button, the box it reads and the ID3v2 box it fills. Rows 1 to 6 take from
    // ID3v1, genre included, and the other four from the file name.
    QTest::newRow("1") << "btn_v1_Artist"
                       << "edArtist_v1"
                       << "edArtist_v2";
    QTest::newRow("2") << "btn_v1_Title"
                       << "edTitle_v1"
                       << "edTitle_v2";
    QTest::newRow("3") << "btn_v1_Album"
                       << "edAlbum_v1"
                       << "edAlbum_v2";
    QTest::newRow("4") << "btn_v1_Track"
                       << "edTrack_v1"
                       << "edTrack_v2";
    QTest::newRow("5") << "btn_v1_Year"
                       << "edYear_v1"
                       << "edYear_v2";
    QTest::newRow("6") << "btn_v1_Genre"
                       << "cbGenre_v1"
                       << "cbGenre_v2";
    QTest::newRow("7") << "btn_file_Artist"
                       << "edArtist_file"
                       << "edArtist_v2";
    QTest::newRow("8") << "btn_file_Title"
                       << "edTitle_file"
                       << "edTitle_v2";
    QTest::newRow("9") << "btn_file_Album"
                       << "edAlbum_file"
                       << "edAlbum_v2";
    QTest::newRow("0") << "btn_file_Track"
                       << "edTrack_file"
                       << "edTrack_v2";
  }
  // A click copies the source's text as it stands, leading blanks included.
  void copyButtons() {
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, target);
    H->ShowFiles({H->Add("Wader - 05 - Mudflat.mp3", &kFullV2, &kFullV1)});
    TfrmMain& w = *H->Window;
    // The text is put in after the file was loaded, so the check fails if a button copies the
    // loaded value instead of the box's present one. The lookup is by QWidget because the genre is
    // a combo box and the rest are line edits.
    SetText(w.findChild<QWidget*>(source), QStringLiteral("  typed "));
    w.findChild<QAbstractButton*>(button)->click();
    QCOMPARE(TextOf(w.findChild<QWidget*>(target)), QStringLiteral("  typed "));
  }

  // The copy-all handlers act although the source groups are disabled.
  void copyAllWhileTheGroupsAreDisabled() {
    H->ShowFiles({H->Add("bare.mp3", nullptr, nullptr)});
    TfrmMain& w = *H->Window;
    // The name "bare" gave an artist, so this box starts ticked and the click disables its group.
    // The ID3v1 group is already disabled for want of a tag.
    Child<QCheckBox>(w.panTags, "cbInfo_file")->click();
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpIDFile")->isEnabled());
    // setText works on a disabled box, where typed keys would not arrive.
    Child<QLineEdit>(w.panTags, "edArtist_v1")->setText("A1");
    Child<QLineEdit>(w.panTags, "edTitle_v1")->setText("T1");
    Child<QLineEdit>(w.panTags, "edAlbum_v1")->setText("L1");
    Child<QLineEdit>(w.panTags, "edTrack_v1")->setText("4");
    Child<QLineEdit>(w.panTags, "edYear_v1")->setText("1980");
    Child<QComboBox>(w.panTags, "cbGenre_v1")->setEditText("Jazz");
    // Row 0 is the entry already shown, so the click does not load the file again, which would
    // wipe the values just set.
    H->ClickShownRow(0);
    // The full stop copies all six ID3v1 values. Artist and title are then filled, which is why
    // Save comes on below.
    QTest::keyClick(w.lbFiles, Qt::Key_Period, Qt::AltModifier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("A1"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("T1"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->text(), QStringLiteral("L1"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_v2")->text(), QStringLiteral("4"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_v2")->text(), QStringLiteral("1980"));
    QCOMPARE(Child<QComboBox>(w.panTags, "cbGenre_v2")->currentText(), QStringLiteral("Jazz"));
    QVERIFY(Child<QPushButton>(w.panSave, "btnSave")->isEnabled());

    Child<QLineEdit>(w.panTags, "edArtist_file")->setText("AF");
    Child<QLineEdit>(w.panTags, "edTitle_file")->setText("TF");
    Child<QLineEdit>(w.panTags, "edAlbum_file")->setText("LF");
    Child<QLineEdit>(w.panTags, "edTrack_file")->setText("12");
    // Set only to show that it is not copied: after the comma key the ID3v2 year is still 1980
    // from the copy before.
    Child<QLineEdit>(w.panTags, "edYear_File")->setText("2020");
    QTest::keyClick(w.lbFiles, Qt::Key_Comma, Qt::AltModifier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("AF"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("TF"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->text(), QStringLiteral("LF"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTrack_v2")->text(), QStringLiteral("12"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_v2")->text(),
             QStringLiteral("1980"));  // the name group has no year button
  }

  // The ID3v2 fields (the new name and a save both take them) read each box as it stands, and
  // every change of one of them is told; the boxes of the other groups tell nothing.
  void v2FieldsReadTheBoxesAndTellEachChange() {
    // The panel stands alone here, with no window or file, so its boxes start empty and the
    // signals counted come from the edits below only.
    TTagPanel panel(nullptr);
    QSignalSpy changed(&panel, &TTagPanel::fieldsChanged);
    // Pairs each box with the member of TSaveFields it must feed. For the genre it is the combo
    // box's inner line edit, which takes the typed keys.
    const std::pair<QLineEdit*, std::string TSaveFields::*> boxes[] = {
        {Child<QLineEdit>(&panel, "edTitle_v2"), &TSaveFields::Title},
        {Child<QLineEdit>(&panel, "edArtist_v2"), &TSaveFields::Artist},
        {Child<QLineEdit>(&panel, "edAlbum_v2"), &TSaveFields::Album},
        {Child<QLineEdit>(&panel, "edYear_v2"), &TSaveFields::Year},
        {Child<QComboBox>(&panel, "cbGenre_v2")->lineEdit(), &TSaveFields::Genre},
        {Child<QLineEdit>(&panel, "edTrack_v2"), &TSaveFields::Track},
    };
    for (const auto& [box, field] : boxes) {
      // The spy's count only grows, so it is taken anew for each box. Typing " x " is three keys
      // and must give three signals, one for each change, and the field must keep both blanks.
      const qsizetype before = changed.count();
      QTest::keyClicks(box, " x ");
      QCOMPARE(changed.count(), before + 3);
      QCOMPARE(panel.V2Fields().*field, std::string(" x "));
    }
    const qsizetype before = changed.count();
    // One box from each kind of change in the other groups: a signal from any of these would make
    // the last count differ.
    Child<QLineEdit>(&panel, "edArtist_v1")->setText(QStringLiteral("v1"));
    Child<QLineEdit>(&panel, "edTitle_file")->setText(QStringLiteral("file"));
    Child<QComboBox>(&panel, "cbGenre_file")->setEditText(QStringLiteral("Pop"));
    QCOMPARE(changed.count(), before);
  }

  void artistAndTitleChecks_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("artistRed");
    QTest::addColumn<bool>("titleRed");
    // A value of blanks or a tab counts as missing, but blanks around a real value do not: "   "
    // turns the artist red, while " K " passes.
    QTest::newRow("both") << "Kestrel"
                          << "Low Tide" << false << false;
    QTest::newRow("no artist") << ""
                               << "Low Tide" << true << false;
    QTest::newRow("blank artist") << "   "
                                  << "Low Tide" << true << false;
    QTest::newRow("tab title") << "Kestrel"
                               << "\t" << false << true;
    QTest::newRow("neither") << ""
                             << "" << true << true;
    QTest::newRow("padded") << " K "
                            << " T " << false << false;
  }
  void artistAndTitleChecks() {
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(bool, artistRed);
    QFETCH(bool, titleRed);
    H->ShowFiles({H->Add("a.mp3", kFullV2)});
    TfrmMain& w = *H->Window;
    Child<QLineEdit>(w.panTags, "edArtist_v2")->setText(artist);
    // The file starts with both values valid, so a red box or a disabled Save can come only from
    // these two edits.
    Child<QLineEdit>(w.panTags, "edTitle_v2")->setText(title);
    QCOMPARE(IsRed(Child<QLineEdit>(w.panTags, "edArtist_v2")), artistRed);
    QCOMPARE(IsRed(Child<QLineEdit>(w.panTags, "edTitle_v2")), titleRed);
    // Save needs both values, so one red box is enough to turn it off.
    QCOMPARE(Child<QPushButton>(w.panSave, "btnSave")->isEnabled(), !artistRed && !titleRed);
    // Album, track, year and genre are neither coloured nor required.
    Child<QLineEdit>(w.panTags, "edAlbum_v2")->clear();
    QVERIFY(!IsRed(Child<QLineEdit>(w.panTags, "edAlbum_v2")));
    QCOMPARE(Child<QPushButton>(w.panSave, "btnSave")->isEnabled(), !artistRed && !titleRed);
  }

  void fixedUpWarning_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("warned");
    // The warning depends on how the ID3v2 comment begins. Text after the marker does no harm, but
    // text before it or another case means no warning.
    QTest::newRow("marker") << "Sorrelwright" << true;
    QTest::newRow("marker and more") << "Sorrelwright rules" << true;
    QTest::newRow("marker later") << "by Sorrelwright" << false;
    QTest::newRow("other case") << "SORRELWRIGHT" << false;
    QTest::newRow("other comment") << "Nice" << false;
  }
  void fixedUpWarning() {
    QFETCH(QString, comment);
    QFETCH(bool, warned);
    TTagFields v2 = kFullV2;
    v2.Comment = comment.toStdString();
    const std::string plain = H->Add("plain.mp3", kFullV2);
    // The list order counts: a.mp3 with the comment under test is shown first, and the plain file
    // is row 1 for the second half.
    H->ShowFiles({H->Add("a.mp3", v2), plain});
    TfrmMain& w = *H->Window;
    QCOMPARE(Child<QLabel>(w.panTags, "lbMessage")->text(),
             warned ? QStringLiteral("This file has been fixed up before")
                    : QStringLiteral("Build this up to be as correct possible"));
    // Comparing the colour test with `warned` covers both ways: red with the warning, not red
    // without it.
    QCOMPARE(Child<QLabel>(w.panTags, "lbMessage")->palette().color(QPalette::WindowText) ==
                 QColor(255, 0, 0),
             warned);
    // The next file shows the default text in the default colour again.
    H->ClickShownRow(1);
    QCOMPARE(Child<QLabel>(w.panTags, "lbMessage")->text(),
             QStringLiteral("Build this up to be as correct possible"));
    QVERIFY(Child<QLabel>(w.panTags, "lbMessage")->palette().color(QPalette::WindowText) !=
            QColor(255, 0, 0));
  }

  // A value goes into the box whose menu was opened, the genre's edit box included, and into
  // no other; the parent items hold no value.
  void valueItemGoesToTheBoxItIsPickedFor() {
    H->ShowFiles({H->Add("Wader - 05 - Mudflat.mp3", &kFullV2, &kFullV1)});
    TfrmMain& w = *H->Window;
    H->ShowWindow();
    auto* album = Child<QLineEdit>(w.panTags, "edAlbum_v2");
    // Parent 0 and value 0 are the ID3v1 artist, which arrives with its leading blank because the
    // menu holds the untrimmed value.
    PickValue(album, 0, 0);
    QCOMPARE(album->text(), QStringLiteral(" Heron"));

    auto* genre = Child<QComboBox>(w.panTags, "cbGenre_v2");
    // Parent 2 and value 3 are the track from the file name, "5". Any value may go into any box,
    // even a track into the genre, as the target is the box the menu was opened on.
    PickValue(genre->lineEdit(), 2, 3);
    QCOMPARE(genre->currentText(), QStringLiteral("5"));
    // The album was filled by the pick before and must not follow the second one.
    QCOMPARE(album->text(), QStringLiteral(" Heron"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("Kestrel"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Low Tide"));
  }

 private:
  // Clicks the box, opens its value menu with a right-click, goes down to the parent item
  // `parent` (0: ID3 v1, 1: ID3 v2, 2: From File) and clicks its value `value`.
  void PickValue(QWidget* box, int parent, int value) {
    TTagPanel& panel = *H->Window->panTags;
    // The left click comes first to give the box the focus before its menu opens.
    QTest::mouseClick(box, Qt::LeftButton);
    PointerClick(box, QPoint(10, 10), Qt::RightButton);
    auto* menu = Child<QMenu>(&panel, "popMenu");
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // No item is active when the menu opens, so the first Down reaches item 0 and parent + 1
    // presses are needed: three for From File. Right then opens the submenu of the active item.
    for (int i = 0; i <= parent; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    QMenu* values = menu->activeAction()->menu();
    // The submenu must be on screen before the position of an item in it is clicked.
    QVERIFY(QTest::qWaitForWindowExposed(values));
    QTest::mouseClick(values, Qt::LeftButton, {}, ItemPoint(values, values->actions().at(value)));
  }

  // The widget must be a combo box or a line edit, since the second cast is used unchecked. A
  // combo box is set through its edit text, which need not be one of its list entries.
  static void SetText(QWidget* widget, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      combo->setEditText(text);
    } else {
      qobject_cast<QLineEdit*>(widget)->setText(text);
    }
  }
  // Reads back what SetText sets, with the same demand on the widget.
  static QString TextOf(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return qobject_cast<QLineEdit*>(widget)->text();
  }

  // Set only between init and cleanup, which destroys the window before the next test builds its
  // own.
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(PanelTest)
#include "panel_test.moc"
