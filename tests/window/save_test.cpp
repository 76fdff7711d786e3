// Saving the shown track from the window: rename, new tag, trailer cut, and on to the next entry.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleHints>
#include <cerrno>

#include "fault_scope.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;
using TKind = TScriptedPrompts::TKind;

namespace {

// Presses Save in a window built afresh for each test and judges the result on disk as well as in
// the window. A test adds files, lists them so that one is shown, may edit fields or inject a file
// error, then saves. Files are loaded again into a new TMP3File, so the checks see what was
// written and not what the window holds. The comment "Sorrelwright" is the mark of a saved tag: a
// file with it went through a save, a file without it did not.
TMP3File Reread(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return track;
}

}  // namespace

class SaveTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls init() before every test function and cleanup() after it, so no list, prompt
  // record or edited field carries over from one test to the next.
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void saveRenamesRewritesAndShowsTheNext() {
    // The first file has a trailer and no tag in front, so the save has to create the tag as well
    // as cut the trailer.
    const TTrailerFields v1 = TrailerOf("Heron", "Ebb");
    const std::string first = H->Add("track07.mp3", nullptr, &v1);
    const std::string second = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    H->ShowFiles({first, second});
    TfrmMain& w = *H->Window;
    // The spaces around the artist show two different rules: the file name drops only the leading
    // one, the tag drops both.
    Child<QLineEdit>(w.panTags, "edArtist_v2")->setText(" Kestrel ");
    Child<QLineEdit>(w.panTags, "edTitle_v2")->setText("Low Tide");
    Child<QLineEdit>(w.panTags, "edAlbum_v2")->setText("Shoreline");
    Child<QLineEdit>(w.panTags, "edTrack_v2")->setText("300");
    Child<QLineEdit>(w.panTags, "edYear_v2")->setText("1999 ");
    Child<QComboBox>(w.panTags, "cbGenre_v2")->setEditText("Pop");
    // The trailing space of the artist stays and meets the separator " - ", hence two spaces after
    // "Kestrel". The track appears as typed, 300.
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel  - 300 - Low Tide.mp3"));
    H->ClickSave();

    const std::string renamed = H->Files / "Kestrel  - 300 - Low Tide.mp3";
    QVERIFY(!platform::FileExists(first));
    QVERIFY(platform::FileExists(renamed));
    const TMP3File saved = Reread(renamed);
    QCOMPARE(saved.V2Tag.Artist, std::string("Kestrel"));
    QCOMPARE(saved.V2Tag.Title, std::string("Low Tide"));
    QCOMPARE(saved.V2Tag.Year, std::string("1999"));
    // The tag holds the track in one byte, so 300 wraps to 300 - 256 = 44, although the file name
    // still says 300.
    QCOMPARE(int(saved.V2Tag.Track), 44);
    QCOMPARE(saved.V2Tag.Comment, std::string("Sorrelwright"));
    QVERIFY(!saved.V1Tag.HasTag);
    // A saved entry leaves the list, so only the second file's line remains.
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(second)});
    std::vector<std::string> listed;
    // LoadListFile returns an error value that is false on success, hence the negation.
    QVERIFY(!LoadListFile(H->Work / "LIST.LIST", listed));
    QCOMPARE(listed, H->Lines());  // a Quick Load resumes here
    QCOMPARE(w.CurrentFile(), second);
    QVERIFY(H->Prompts.Texts(TKind::Error).isEmpty());
  }

  // "Keep other frames" carries what the save does not set (an album artist, lyrics) into the
  // new tag; the line of what a save drops says so before the save.
  void keepOtherFramesCarriesThemIntoTheNewTag() {
    const std::string path = H->Files / "a.mp3";
    // The lyrics frame contains zero bytes, so its length is given: one encoding byte, three for
    // "eng", one zero that ends an empty description, and five for "la la" make 10. Without the
    // length the string would end at its first byte.
    WriteFileBytes(
        path, Tag(3, Frame23("TPE1", Latin1Text("Band")) + Frame23("TIT2", Latin1Text("Song")) +
                         Frame23("TPE2", Latin1Text("Various")) +
                         Frame23("USLT", std::string("\0eng\0la la", 10))) +
                  Audio(400));
    H->ShowFiles({path});
    H->ShowWindow();
    TfrmMain& w = *H->Window;
    auto* drops = Child<QLabel>(w.panSave, "lbSaveDrops");
    QVERIFY2(drops->text().contains("lyrics"), qPrintable(drops->text()));
    ClickCheckBox(Child<QCheckBox>(w.panSave, "cbKeepFrames"));
    QCOMPARE(drops->text(), QString());
    // Renaming is on until this click. Left on, it would move the file to a name built from its
    // tag, and the reads of path below would find nothing.
    ClickCheckBox(Child<QCheckBox>(w.panSave, "cbRenameFile"));
    H->ClickSave();
    const std::string saved = ReadFileBytes(path);
    // The raw bytes are searched for the frame's identifier as well as its text, so the text
    // turning up in some other frame is not enough.
    QVERIFY(saved.find("TPE2") != std::string::npos && saved.find("Various") != std::string::npos);
    QVERIFY(saved.find("la la") != std::string::npos);
    // Shows that the tag was really rewritten; an untouched file would also pass the searches
    // above.
    QCOMPARE(Reread(path).V2Tag.Comment, std::string("Sorrelwright"));
  }

  void saveWithoutRenameKeepsTheName() {
    const std::string path =
        H->Add("track07.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"});
    const std::string other = H->Add("z.mp3", TTagFields{.Artist = "Z", .Title = "Z"});
    H->ShowFiles({path, other});
    TfrmMain& w = *H->Window;
    Child<QCheckBox>(w.panSave, "cbRenameFile")->setChecked(false);
    H->ClickSave();
    QVERIFY(platform::FileExists(path));
    QCOMPARE(Reread(path).V2Tag.Comment, std::string("Sorrelwright"));
    // The entry leaves the list after a save even when the file keeps its name.
    QCOMPARE(w.ListModel().Count(), 1);
  }

  void renameFailureIsShownAndTheSaveGoesOn() {
    const std::string path =
        H->Add("track07.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"});
    const std::string other = H->Add("z.mp3", TTagFields{.Artist = "Z", .Title = "Z"});
    H->ShowFiles({path, other});
    test::TFaultScope faults;
    // The fault is tied to this path and to renames, so the writing of the tag can still succeed.
    faults.FailCallsOnPaths(platform::TOperation::Rename, path, EACCES);  // the file's rename
    H->ClickSave();
    // The expected reason comes from the standard library's own message for EACCES, so the test
    // does not depend on the platform's wording.
    const QString reason =
        QString::fromStdString(std::make_error_code(std::errc::permission_denied).message());
    const QStringList errors = H->Prompts.Texts(TKind::Error);
    QCOMPARE(errors.size(), 1);
    // The box is checked piece by piece: a heading with the old path, the system's reason before a
    // closing bracket, and a last line on what was still done. The new name is left out of the
    // comparison.
    QVERIFY(errors[0].startsWith("Could not rename the file\r\n'" + QString::fromStdString(path) +
                                 "' was not renamed to "));
    QVERIFY(errors[0].contains(reason + ")"));
    QVERIFY(errors[0].endsWith("\r\nThe tag was saved; the file keeps its name."));
    QCOMPARE(Reread(path).V2Tag.Comment, std::string("Sorrelwright"));
    // A failed rename does not keep the entry, because its tag is already written; compare
    // rewriteFailureKeepsTheEntry, where nothing was written.
    QCOMPARE(H->Window->ListModel().Count(), 1);
  }

  // A name longer than the folder allows: the box says so, and that the tag was saved.
  void nameTooLongSaysTheTagWasSaved() {
    const std::string path = H->Add("track07.mp3", TTagFields{.Artist = "Kestrel", .Title = "T"});
    const std::string other = H->Add("z.mp3", TTagFields{.Artist = "Z", .Title = "Z"});
    H->ShowFiles({path, other});
    H->ShowWindow();
    auto* title = Child<QLineEdit>(H->Window->panTags, "edTitle_v2");
    QTest::mouseClick(title, Qt::LeftButton);
    // End puts the cursor behind the existing "T", so the typed letters are appended to it and the
    // title checked below is "T" plus 300 letters.
    QTest::keyClick(title, Qt::Key_End);
    // The title grows to 301 characters, beyond the 255 bytes that common file systems allow for
    // one name.
    QTest::keyClicks(title, QString(300, QLatin1Char('t')));
    H->ClickSave();
    const QStringList errors = H->Prompts.Texts(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("longer than the folder allows"), qPrintable(errors[0]));
    QVERIFY(errors[0].contains("The tag was saved"));
    // The length limit applies to the file name alone; the tag receives the whole title.
    QCOMPARE(Reread(path).V2Tag.Title, "T" + std::string(300, 't'));
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(other)});
  }

  // The pattern's name was taken: the file gets " (1)", and the position line says so with the
  // next entry, and that the tag was saved.
  void numberedNameIsReported() {
    // Both files share these fields and so compete for one name. The track "7" is padded to "07"
    // in it.
    const TTagFields kestrel{.Artist = "Kestrel", .Title = "Low Tide", .Track = "7"};
    // The content is plain text that a save would never produce, so an overwrite of this file
    // would show in the comparison below.
    WriteFileBytes(H->Files / "Kestrel - 07 - Low Tide.mp3", "another file");
    const std::string first = H->Add("a.mp3", kestrel);
    const std::string second = H->Add("b.mp3", kestrel);
    H->ShowFiles({first, second});
    H->ClickSave();
    QVERIFY(platform::FileExists(H->Files / "Kestrel - 07 - Low Tide (1).mp3"));
    QCOMPARE(ReadFileBytes(H->Files / "Kestrel - 07 - Low Tide.mp3"), std::string("another file"));
    const QString line = Child<QLabel>(H->Window.get(), "lbCurrentFile")->text();
    // The position already counts the list after the save: of two entries one is left, so the next
    // file is "1 of 1".
    QVERIFY2(line.startsWith("1 of 1 — Tag saved; the file is named \"Kestrel - 07 - Low Tide "
                             "(1).mp3\", as \"Kestrel - 07 - Low Tide.mp3\" is taken"),
             qPrintable(line));
    QVERIFY(H->Prompts.Texts(TKind::Error).isEmpty());

    // The last entry: the start state says it.
    H->ClickSave();
    // The plain name and " (1)" are both taken by now, so the numbering moves on to " (2)".
    QVERIFY(platform::FileExists(H->Files / "Kestrel - 07 - Low Tide (2).mp3"));
    // No entry is left to carry a position line, so the message moves to the progress label of the
    // start state.
    QVERIFY(!H->Window->btnStart->isHidden());
    QVERIFY2(H->Window->lbProgress_Files->text().startsWith("Tag saved; the file is named"),
             qPrintable(H->Window->lbProgress_Files->text()));
    QVERIFY(H->Window->lbProgress_Files->text().contains("(2).mp3"));
  }

  void rewriteFailureKeepsTheEntry() {
    // The file already has the name its tag calls for, so the rename plays no part and the error
    // can only come from the rewrite.
    const std::string path =
        H->Add("Kestrel - 07 - Low Tide.mp3",
               TTagFields{.Artist = "Kestrel", .Title = "Low Tide", .Track = "7"});
    const std::string before = ReadFileBytes(path);
    H->ShowFiles({path});
    test::TFaultScope faults;
    // Every write from the first one on fails, as on a full disk, so trying again within the same
    // save cannot succeed.
    faults.FailFromNthCall(platform::TOperation::Write, 1, ENOSPC);
    H->ClickSave();
    const QStringList errors = H->Prompts.Texts(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith("Could not save IDv2 stuff to file\r\n"));
    // The whole file is compared: a failed rewrite must leave no half-written tag behind.
    QCOMPARE(ReadFileBytes(path), before);
    QCOMPARE(H->Window->ListModel().Count(), 1);
    // The file stays listed and shown, so the user can save it again once there is room.
    QCOMPARE(H->Window->CurrentFile(), path);
    QVERIFY(!H->Window->panInfo->isHidden());
  }

  void savingTheLastEntryReturnsToTheStart() {
    H->ShowFiles({H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"})});
    H->ClickSave();
    QCOMPARE(H->Window->ListModel().Count(), 0);
    QCOMPARE(H->Window->height(), TfrmMain::kMenuBarHeight + 150);
    QVERIFY(H->Window->btnStart->isEnabled());
    QVERIFY(!H->Window->btnStart->isHidden());
  }

  // After a Sort the panel still shows its file, selected at its new place: Save saves it.
  void saveAfterSortSavesTheShownFile() {
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "T"});
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    H->ShowFiles({b, a});
    H->Choose(H->Window->menuitemSort);
    // The list was b, a with b shown at 0; sorted it is a, b, so the selection has to follow b to
    // 1. Had it stayed at 0, the save would hit a.
    QCOMPARE(H->Window->SelectedIndex(), 1);
    Child<QCheckBox>(H->Window->panSave, "cbRenameFile")->setChecked(false);
    H->ClickSave();
    QCOMPARE(Reread(b).V2Tag.Comment, std::string("Sorrelwright"));
    QVERIFY(Reread(a).V2Tag.Comment.empty());
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(a)});
  }

  // With a missing entry selected the panel shows no file: Save is off and saves nothing,
  // neither that entry nor the file shown before it.
  void saveActsOnlyOnTheShownFile() {
    const std::string before = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    const std::string gone = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "T"});
    H->ShowFiles({before, gone});
    // The file is deleted only after it was listed, so its entry stays in the list with nothing
    // behind it.
    QVERIFY(std::remove(gone.c_str()) == 0);
    const std::string bytes = ReadFileBytes(before);
    TfrmMain& w = *H->Window;
    H->ClickShownRow(1);
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    H->ClickSave();
    QCOMPARE(ReadFileBytes(before), bytes);
    QCOMPARE(H->Window->ListModel().Count(), 2);
  }

  // A double click on Save saves the shown file once: the second click comes within the
  // double-click interval after the panel changed to the next file, and does nothing; so does a
  // Save just after another entry was shown.
  void aDoubleClickOnSaveSavesOneFile() {
    const std::string first = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"});
    const std::string second = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    const std::string third = H->Add("c.mp3", TTagFields{.Artist = "C", .Title = "Three"});
    H->ShowFiles({first, second, third});
    TfrmMain& w = *H->Window;
    Child<QCheckBox>(w.panSave, "cbRenameFile")->setChecked(false);
    const std::string secondBytes = ReadFileBytes(second);
    // The window measures against this application-wide interval. A minute is long enough that the
    // clicks below fall within it even on a slow machine.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    auto* save = Child<QPushButton>(w.panSave, "btnSave");
    QTest::mouseClick(save, Qt::LeftButton);  // the panel has only just shown the first file
    QCOMPARE(w.ListModel().Count(), 3);
    // With an interval of 0 the waiting time is over at once, so the next click counts as a
    // deliberate one.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(Reread(first).V2Tag.Comment, std::string("Sorrelwright"));
    QCOMPARE(w.CurrentFile(), second);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    // The second file has just been shown, so both clicks of the pair are too early, and so are
    // the shortcut and the Delete key after them.
    QTest::mouseDClick(save, Qt::LeftButton);
    QTest::keyClick(save, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(w.lbFiles, Qt::Key_Delete);  // Skip by key, just as soon
    QCOMPARE(ReadFileBytes(second), secondBytes);
    // Three entries less the one real save; had any of the four later inputs worked, the count
    // would be lower.
    QCOMPARE(w.ListModel().Count(), 2);
    QCOMPARE(w.CurrentFile(), second);
  }

  void saveButtonRunsTheSave() {
    const std::string path = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    H->ShowFiles({path});
    Child<QCheckBox>(H->Window->panSave, "cbRenameFile")->setChecked(false);
    // click() goes through the button's own signal, so this fails if the button is not connected
    // to the save.
    Child<QPushButton>(H->Window->panSave, "btnSave")->click();
    QCOMPARE(Reread(path).V2Tag.Comment, std::string("Sorrelwright"));
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(SaveTest)
#include "save_test.moc"
