// The code page choices of the panel: the ID3v1 one and, apart from it, the one for the ID3v2
// tag's Latin-1 texts; the panel and the list read again in the chosen code pages, the choices
// kept for the next window, the hint, the mark of a value read through the second, and a save of
// what the panel shows.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <filesystem>

#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// "Привет" and "Мир" in Windows-1251, and what Windows-1252 makes of the same bytes.
const std::string kTitle1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kArtist1251 = "\xCC\xE8\xF0";
const QString kTitle = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
const QString kArtist = QStringLiteral("\u041C\u0438\u0440");
const QString kTitleAs1252 = QStringLiteral("\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2");

// Moves the choice down to Windows-1251 (the list: Windows-1252, Windows-1250, Windows-1251)
// with the keyboard.
void ChooseWindows1251(TfrmMain& w) {
  Child<QComboBox>(w.panSave, "cbCodePage")->setFocus();
  QTest::keyClick(Child<QComboBox>(w.panSave, "cbCodePage"), Qt::Key_Down);
  QTest::keyClick(Child<QComboBox>(w.panSave, "cbCodePage"), Qt::Key_Down);
}

// The same with the ID3v2 choice (Latin-1 (ID3v2), Windows-1250, Windows-1251), by a click that
// opens it and the keyboard in its list.
void ChooseV2Windows1251(TfrmMain& w) {
  QComboBox* choice = Child<QComboBox>(w.panSave, "cbV2CodePage");
  QTest::mouseClick(choice, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(choice->view()));
  QTest::keyClick(choice->view(), Qt::Key_Down);
  QTest::keyClick(choice->view(), Qt::Key_Down);
  QTest::keyClick(choice->view(), Qt::Key_Return);
}

bool Marked(QWidget* box) {
  return box->font().italic() && box->toolTip().contains(QStringLiteral("Windows-1251"));
}

}  // namespace

class CodePageChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The settings file of these tests lives in a folder of their own.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(FConfig.Path()));
  }
  void init() {
    QSettings(QStringLiteral("Sorrelwright"), QStringLiteral("Sorrelwright")).clear();
    H = std::make_unique<TWindowHarness>();
  }
  void cleanup() { H.reset(); }

  void theDefaultIsWindows1252AndHintsAtTheBetterOne() {
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    H->ShowFiles({H->Add("a.mp3", nullptr, &v1)});
    TfrmMain& w = *H->Window;
    QCOMPARE(Child<QComboBox>(w.panSave, "cbCodePage")->currentText(),
             QStringLiteral("Windows-1252"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v1")->text(), kTitleAs1252);
    QCOMPARE(Child<QLabel>(w.panSave, "lbCodePageHint")->text(),
             QStringLiteral("Text may be Windows-1251"));
  }

  void choosingReadsThePanelAndTheListAgainAndIsKept() {
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    const std::string path = H->Add("a.mp3", nullptr, &v1);
    const TTrailerFields plain = TrailerOf("Plain", "Text");
    H->ShowFiles({path, H->Add("b.mp3", nullptr, &plain)});
    TfrmMain& w = *H->Window;
    ChooseWindows1251(w);
    QCOMPARE(Child<QComboBox>(w.panSave, "cbCodePage")->currentText(),
             QStringLiteral("Windows-1251"));
    QCOMPARE(w.SelectedIndex(), 0);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v1")->text(), kTitle);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v1")->text(), kArtist);
    QCOMPARE(Child<QLabel>(w.panSave, "lbCodePageHint")->text(), QString());
    const TListItem item = DecodeListLine(H->Lines()[0]);
    QCOMPARE(QString::fromStdString(item.Title), kTitle);
    QCOMPARE(DecodeListLine(H->Lines()[1]).Title, std::string("Text"));

    // A new window, with the same settings, starts with the choice.
    H->Window.reset();
    H->Window = std::make_unique<TfrmMain>(H->Prompts);
    QCOMPARE(Child<QComboBox>(H->Window->panSave, "cbCodePage")->currentText(),
             QStringLiteral("Windows-1251"));
    QCOMPARE(std::string(H->Window->CurrentTrack().CodePage.Name()), std::string("Windows-1251"));
  }

  // A new search, started with Start as a person starts it, reads the files in the code page
  // chosen before.
  void aNewSearchReadsWithTheChosenCodePage() {
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    const std::string path = H->Add("a.mp3", nullptr, &v1);
    H->ShowFiles({path});
    ChooseWindows1251(*H->Window);
    H->Window.reset();
    H->Window = std::make_unique<TfrmMain>(H->Prompts);
    H->Prompts.Answers.push_back(false);  // no Quick Load; the drives are not searched either
    QString folder = QString::fromStdString(H->Files.Path());
    folder.chop(1);
    H->Prompts.Folders.push_back(folder);
    QTest::mouseClick(H->Window->btnStart, Qt::LeftButton);
    QTRY_VERIFY(!H->Window->lbFiles->isHidden());
    QCOMPARE(H->Lines().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(DecodeListLine(H->Lines()[0]).Title), kTitle);
    QCOMPARE(QString::fromStdString(DecodeListLine(H->Lines()[0]).Artist), kArtist);
  }

  void theID3v2ChoiceIsOffByDefault() {
    const TTagFields v2{.Artist = "Band", .Title = kTitle1251};
    H->ShowFiles({H->Add("a.mp3", v2)});
    TfrmMain& w = *H->Window;
    QCOMPARE(Child<QComboBox>(w.panSave, "cbV2CodePage")->currentText(),
             QStringLiteral("Latin-1 (ID3v2)"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), kTitleAs1252);
    QVERIFY(!Child<QLineEdit>(w.panTags, "edTitle_v2")->font().italic());
  }

  void theID3v2ChoiceReadsThatTagAloneMarksWhatItReadAndIsKept() {
    const TTagFields v2{.Artist = "Band", .Title = kTitle1251};
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    const std::string path = H->Add("a.mp3", &v2, &v1);
    H->ShowFiles({path});
    TfrmMain& w = *H->Window;
    ChooseV2Windows1251(w);
    QCOMPARE(Child<QComboBox>(w.panSave, "cbV2CodePage")->currentText(),
             QStringLiteral("Windows-1251"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), kTitle);
    QVERIFY(Marked(Child<QLineEdit>(w.panTags, "edTitle_v2")));
    QVERIFY(
        !Marked(Child<QLineEdit>(w.panTags, "edArtist_v2")));  // plain ASCII reads the same in both
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v1")->text(), kTitleAs1252);
    QCOMPARE(QString::fromStdString(DecodeListLine(H->Lines()[0]).Title), kTitle);

    H->Window.reset();
    H->Window = std::make_unique<TfrmMain>(H->Prompts);
    QCOMPARE(Child<QComboBox>(H->Window->panSave, "cbV2CodePage")->currentText(),
             QStringLiteral("Windows-1251"));
    QCOMPARE(std::string(H->Window->CurrentTrack().V2CodePage.Name()), std::string("Windows-1251"));
    QCOMPARE(std::string(H->Window->CurrentTrack().CodePage.Name()), std::string("Windows-1252"));
  }

  // A code page chosen for an old ID3v1 tag leaves the ID3v2 tag's Latin-1 texts as they are,
  // on screen and in the saved file.
  void theID3v1ChoiceLeavesTheID3v2TagAlone() {
    const TTagFields v2{.Artist = "Band", .Title = "Caf\xE9"};
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    H->ShowFiles({H->Add("a.mp3", &v2, &v1)});
    TfrmMain& w = *H->Window;
    ChooseWindows1251(w);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v1")->text(), kTitle);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Caf\u00E9"));
    QVERIFY(!Child<QLineEdit>(w.panTags, "edTitle_v2")->font().italic());
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    TMP3File saved;
    saved.Load(H->Files / "Band - 00 - Caf\xC3\xA9.mp3");
    QCOMPARE(saved.V2Tag.Title, std::string("Caf\xC3\xA9"));
  }

  void aSaveWritesWhatThePanelShows() {
    const TTrailerFields v1 = TrailerOf(kArtist1251, kTitle1251);
    H->ShowFiles({H->Add("a.mp3", nullptr, &v1)});
    TfrmMain& w = *H->Window;
    ChooseWindows1251(w);
    QTest::mouseClick(Child<QPushButton>(w.panTags, "btnCopyAllFromV1"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), kTitle);
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    const std::string saved =
        H->Files.Path() + "\xD0\x9C\xD0\xB8\xD1\x80 - 00 - " + kTitle.toStdString() + ".mp3";
    QVERIFY(std::filesystem::exists(saved));
    TMP3File track;  // in the default code page: the new tag holds Unicode
    track.Load(saved);
    QCOMPARE(QString::fromStdString(track.V2Tag.Title), kTitle);
    QCOMPARE(QString::fromStdString(track.V2Tag.Artist), kArtist);
  }

 private:
  TTempFolder FConfig;
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(CodePageChoiceTest)
#include "code_page_choice_test.moc"
