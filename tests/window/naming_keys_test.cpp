// The new file name under the panel, and the window's Alt+comma and Alt+full stop keys.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "modal.h"
#include "platform/files.h"
#include "window/file_namer.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Drives the main window and reads back two things: the label lbNewFileName, which holds the name
// the shown file would get, and the ID3v2 boxes that Alt with comma or full stop fills from
// another group. The tests put a file with known tags in the harness's folder, show it with
// ShowFiles, then edit a box or press a key. What is on disk matters throughout, as a name already
// taken or a file that has gone changes the result. The fields here give "Kestrel - 07 - Low
// Tide.mp3" under the starting pattern, with the track padded to two digits.
const TTagFields kKestrel{
    .Artist = "Kestrel", .Title = "Low Tide", .Album = "Shoreline", .Track = "7"};

}  // namespace

class NamingKeysTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each data row too, so text set for one row is not in the
  // window of the next.
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void newNameShownOnSelection() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel - 07 - Low Tide.mp3"));
  }

  void newNameIsNumberedWhileTaken() {
    // Both blockers are written before ShowFiles because the name is worked out on selection. The
    // plain name and "(1)" are taken, so the count stops at "(2)".
    WriteFileBytes(H->Files / "Kestrel - 07 - Low Tide.mp3", "other");
    WriteFileBytes(H->Files / "Kestrel - 07 - Low Tide (1).mp3", "other");
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel - 07 - Low Tide (2).mp3"));
  }

  void fittingNameStaysAsItIs() {
    // The file already holds the name its tags give. It must not count as its own rival, or the
    // label would read "(1)".
    H->ShowFiles({H->Add("Kestrel - 07 - Low Tide.mp3", kKestrel)});
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel - 07 - Low Tide.mp3"));
  }

  void everyEditRefreshesTheName_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // A slash cannot stand in a file name, so a blank takes its place.
    QTest::newRow("artist") << "edArtist_v2"
                            << "Fire/Ice"
                            << "Fire Ice - 07 - Low Tide.mp3";
    QTest::newRow("title") << "edTitle_v2"
                           << "What?"
                           << "Kestrel - 07 - What.mp3";
    QTest::newRow("track") << "edTrack_v2"
                           << "12"
                           << "Kestrel - 12 - Low Tide.mp3";
    // A track that is not a number gives 00 and does not empty that part of the name.
    QTest::newRow("letters") << "edTrack_v2"
                             << "x"
                             << "Kestrel - 00 - Low Tide.mp3";
    // A placeholder inside a value is replaced as well: %1 stands for the artist, so "100%1"
    // becomes "100Kestrel".
    QTest::newRow("title placeholder") << "edTitle_v2"
                                       << "100%1"
                                       << "Kestrel - 07 - 100Kestrel.mp3";
  }
  void everyEditRefreshesTheName() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, name);
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    H->Window->findChild<QLineEdit*>(box)->setText(text);
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(), name);
  }

  // A pattern set in the naming dialog names the shown file at once and at every later edit.
  void patternChangeTakesEffectAtOnceAndAtTheNextEdit() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    // The act is set up before the click, as the click opens the dialog's modal loop and the test
    // goes on only after Return has closed it. In the new pattern %3 is the track and %0 the
    // title.
    WhenModal<TfrmFileNamer>([](TfrmFileNamer* namer) {
      TypeOver(Child(namer, "edNaming"), "%3 %0");
      QTest::keyClick(Child(namer, "edNaming"), Qt::Key_Return);
    });
    H->ClickNewFileName();
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->text(), QStringLiteral("07 Low Tide.mp3"));
    // The genre is not in the pattern, so typing it must leave the name alone.
    QTest::keyClicks(Child<QComboBox>(w.panTags, "cbGenre_v2"), "Jazz");
    QTest::keyClick(Child<QLineEdit>(w.panTags, "edTitle_v2"), Qt::Key_End);
    QTest::keyClicks(Child<QLineEdit>(w.panTags, "edTitle_v2"), " II");
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->text(),
             QStringLiteral("07 Low Tide II.mp3"));
  }

  void movedFileIsReported() {
    const std::string path = H->Add("track07.mp3", kKestrel);
    H->ShowFiles({path});
    // The file goes only after it has been shown. The year is no part of the name, yet its edit is
    // enough to make the label look for the file again.
    QVERIFY(std::remove(path.c_str()) == 0);
    Child<QLineEdit>(H->Window->panTags, "edYear_v2")->setText("2001");
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("FILE HAS MOVED"));
  }

  void altKeysCopyAllFields_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("year");
    // Comma copies from the file name, which gives "Wader" but no year, so the ID3v2 year 1999
    // stays. The full stop copies from ID3v1, year included.
    QTest::newRow("comma") << int(Qt::Key_Comma) << "Wader"
                           << "1999";
    QTest::newRow("period") << int(Qt::Key_Period) << "Heron"
                            << "2001";
  }
  // The key goes on to the focused box as usual.
  void altKeysCopyAllFields() {
    QFETCH(int, key);
    QFETCH(QString, artist);
    QFETCH(QString, year);
    TTrailerFields v1 = TrailerOf("Heron", "Ebb");
    v1.Year = "2001";
    const TTagFields v2{.Artist = "Kestrel", .Title = "Low Tide", .Year = "1999"};
    H->ShowFiles({H->Add("Wader - Mudflat.mp3", &v2, &v1)});
    TfrmMain& w = *H->Window;
    w.show();
    // A widget gets the keyboard focus only in an active window, hence the wait before setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Child<QLineEdit>(w.panTags, "edAlbum_v2")->setFocus();
    QTest::keyClick(Child<QLineEdit>(w.panTags, "edAlbum_v2"), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), artist);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edYear_v2")->text(), year);
  }

  void altKeysNeedAShownFile() {
    const TTagFields v2{.Artist = "Kestrel", .Title = "Low Tide"};
    const std::string path = H->Add("Wader - Mudflat.mp3", v2);
    H->ShowFiles({path});
    TfrmMain& w = *H->Window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(std::remove(path.c_str()) == 0);
    w.lbFiles->setFocus();
    QTest::keyClick(w.lbFiles, Qt::Key_Comma, Qt::AltModifier);
    // A copy would have put "Wader" from the file name here.
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("Kestrel"));
    // Without Alt nothing is copied either.
    QTest::keyClick(w.lbFiles, Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QStringLiteral("Kestrel"));
  }

  void altKeysActWithTheGroupsDisabled() {
    const TTagFields v2{.Artist = "Kestrel", .Title = "Low Tide"};
    H->ShowFiles({H->Add("Wader - Mudflat.mp3", v2)});
    TfrmMain& w = *H->Window;
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    H->ShowWindow();
    auto* year = Child<QLineEdit>(w.panTags, "edYear_v2");
    QTest::mouseClick(year, Qt::LeftButton);
    // The ID3v1 boxes are empty, so the copy empties the artist and thereby turns Save off. Shift
    // held as well does not stop the key.
    QTest::keyClick(year, Qt::Key_Period, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(NamingKeysTest)
#include "naming_keys_test.moc"
