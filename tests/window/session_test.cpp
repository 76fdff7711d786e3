// The session the README describes, by input events alone: Start, a search of a folder, clicks on
// rows, the copy buttons, Save, Skip and Move Files, with the files on disk checked at each step.
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>

#include "modal.h"
#include "platform/files.h"
#include "window/file_mover.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// A search of a small folder; generous for a loaded machine, it only bounds a wait.
constexpr int kSearchWaitMs = 30000;

TMP3File Read(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return track;
}

// The names of the files in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void readmeSession() {
    TWindowHarness h;
    TfrmMain& w = *h.Window;
    const TTrailerFields heron = TrailerOf("Heron", "Ebb");
    const std::string a = h.Add("a.mp3", nullptr, &heron);
    const std::string b = h.Add("b.mp3", TTagFields{.Artist = "Ash", .Title = "Embers"});
    const std::string d =
        h.Add("d.mp3", TTagFields{.Artist = "Ash", .Title = "Sparks", .Album = "Cinders"});
    const std::string kestrel = h.Add("Kestrel - 07 - Low Tide.mp3", nullptr, nullptr);
    const std::string bBytes = ReadFileBytes(b);
    h.ShowWindow();

    // 1. Start: no saved list, so the question is about every drive; No, and the music folder.
    h.Prompts.Answers = {false};
    h.Prompts.Folders = {QString::fromStdString(h.Files.Path()).chopped(1)};
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(h.Prompts.Texts(TScriptedPrompts::TKind::QuestionDefaultNo),
             QStringList{"Scan all hard drives?"});
    QTRY_VERIFY_WITH_TIMEOUT(w.lbFiles->isVisible(), kSearchWaitMs);
    QCOMPARE(h.Lines(),
             (std::vector<std::string>{LineOf(a), LineOf(b), LineOf(d), LineOf(kestrel)}));
    std::vector<std::string> saved;
    QVERIFY(!LoadListFile(h.Work / "LIST.LIST", saved));
    QCOMPARE(saved, h.Lines());

    // 2. The file that has only its name: copy every field from it and save.
    h.ClickRow(3);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_file")->text(), QStringLiteral("Kestrel"));
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(w.panTags, "btnCopyAllFromFile"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Low Tide"));
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    const TMP3File kestrelSaved = Read(kestrel);  // the pattern gives the name it has
    QCOMPARE(kestrelSaved.V2Tag.Artist, std::string("Kestrel"));
    QCOMPARE(kestrelSaved.V2Tag.Title, std::string("Low Tide"));
    QCOMPARE(int(kestrelSaved.V2Tag.Track), 7);
    QCOMPARE(kestrelSaved.V2Tag.Comment, std::string("Sorrelwright"));
    QCOMPARE(h.Lines(), (std::vector<std::string>{LineOf(a), LineOf(b), LineOf(d)}));

    // 3. The file with an ID3v1 tag: its group is live; ">>" copies it all, one field is typed.
    h.ClickRow(0);
    QVERIFY(Child<QCheckBox>(w.panTags, "cbInfo_v1")->isChecked());
    QTest::mouseClick(Child<QPushButton>(w.panTags, "btnCopyAllFromV1"), Qt::LeftButton);
    QTest::mouseClick(Child<QLineEdit>(w.panTags, "edAlbum_v2"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>(w.panTags, "edAlbum_v2"), "Tides");
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    QVERIFY(!platform::FileExists(a));
    const std::string heronPath = h.Files / "Heron - 00 - Ebb.mp3";
    const TMP3File heronSaved = Read(heronPath);
    QCOMPARE(heronSaved.V2Tag.Album, std::string("Tides"));
    QVERIFY(!heronSaved.V1Tag.HasTag);
    QCOMPARE(NamesIn(h.Files.Path()),
             (std::vector<std::string>{"Heron - 00 - Ebb.mp3", "Kestrel - 07 - Low Tide.mp3",
                                       "b.mp3", "d.mp3"}));

    // 4. Skip: the entry shown next leaves the list; its file stays as it was.
    QCOMPARE(w.CurrentFile(), b);
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSkip"), Qt::LeftButton);
    QCOMPARE(ReadFileBytes(b), bBytes);
    QCOMPARE(h.Lines(), std::vector<std::string>{LineOf(d)});

    // 5. Move Files from the list's menu, the dialog answered through its own controls.
    TTempFolder root;
    h.Prompts.Folders = {QString::fromStdString(root.Path()).chopped(1)};
    WhenModal<TfrmFileMover>([](TfrmFileMover* mover) {
      auto* artistAlbum = Child<QRadioButton>(mover, "rgMoveTypeItem1");
      QTest::mouseClick(artistAlbum, Qt::LeftButton, {}, QPoint(6, artistAlbum->height() / 2));
      QTest::mouseClick(Child(mover, "btnSelectFolder"), Qt::LeftButton);
      QVERIFY(Child(mover, "cbConfirm")->isEnabled());
      QVERIFY(artistAlbum->isChecked());
      auto* minimum = Child<QSpinBox>(mover, "edMinFilesInFolder");
      QTest::mouseClick(minimum, Qt::LeftButton);
      QTest::keyClick(minimum, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(minimum, "1");
      QCOMPARE(minimum->value(), 1);
      ClickCheckBox(Child<QCheckBox>(mover, "cbConfirm"));
      QVERIFY(Child(mover, "btnMoveFiles")->isEnabled());
      QTest::mouseClick(Child(mover, "btnMoveFiles"), Qt::LeftButton);
      // The plan first, then the moves, then the summary to close.
      QTest::mouseClick(Child(mover, "btnStartMove"), Qt::LeftButton);
      QTest::mouseClick(Child(mover, "btnClose"), Qt::LeftButton);
    });
    h.ChooseFromListMenu(0, w.Save1);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!platform::FileExists(d));
    QCOMPARE(Read(root / "Ash/Cinders/d.mp3").V2Tag.Title, std::string("Sparks"));
    QVERIFY(platform::FileExists(b));
    QVERIFY(!platform::FileExists(h.Work / "LIST.LIST"));
    QVERIFY(w.btnStart->isVisible());
    QVERIFY(w.btnStart->isEnabled());
    QVERIFY(!w.panInfo->isVisible());
  }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
